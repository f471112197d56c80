# Screens, controls, the liquid and the drinks' menu pictures. Backgrounds are drawn at 1080x1920
# and rasterised at half size: they are only ever seen stretched behind everything else.

# Backgrounds and logo
quaffora_sprite(bg_game 540 960 LOSSLESS)
quaffora_sprite(bg_start 540 960 LOSSLESS)
quaffora_sprite(bg_select 540 960 LOSSLESS)
quaffora_sprite(ui_logo 1024 384)

# Button plates
quaffora_sprite(ui_button_wide 640 200)
quaffora_sprite(ui_button_round 256 256)
quaffora_sprite(ui_button_green 480 180)
quaffora_sprite(ui_button_red 480 180)
quaffora_sprite(ui_tab_open 256 256)

# Icons
foreach(icon play back more licence privacy sound_on sound_off music_on music_off coin lock video
        arrow_left arrow_right close fruit glass shake tilt)
  quaffora_sprite(ui_icon_${icon} 256 256)
endforeach()

# Panels and frames
quaffora_sprite(ui_panel 512 512)
quaffora_sprite(ui_dialog 900 600)
quaffora_sprite(ui_toast 800 160)
quaffora_sprite(ui_coin_plate 480 140)
quaffora_sprite(ui_item_frame 300 360)
quaffora_sprite(ui_item_locked_overlay 300 360)
quaffora_sprite(ui_shop_frame 300 190)
quaffora_sprite(ui_shop_locked_overlay 300 190)

# Liquid, white so the drink's colours can tint it
quaffora_sprite(liquid_body 512 512)
quaffora_sprite(liquid_foam 512 128)
quaffora_sprite(liquid_meniscus 512 32)
quaffora_sprite(liquid_bubble 64 64)

# Drink pictures for the selection screen, by item index
foreach(i RANGE 0 15)
  string(LENGTH "${i}" len)
  if(len EQUAL 1)
    set(i "0${i}")
  endif()
  quaffora_sprite(drinkicon_${i} 300 300)
endforeach()

# The test ad service's house ads: the full-screen stage and card, its controls and the banner
# strip; and the start screen's ads-off control.
quaffora_sprite(ad_backdrop 540 960)
quaffora_sprite(ad_card 704 1008)
quaffora_sprite(ad_pill 240 96)
quaffora_sprite(ad_close 256 256)
quaffora_sprite(ad_banner 1080 150)
quaffora_sprite(ui_icon_noads 256 256)
