# The game's icon: one SVG source (icon/quaffora.svg), rasterised like the sprites to the sizes a
# desktop's hicolor theme looks for, and once more for the window's own icon (assets/icon.png).
set(QUAFFORA_ICON_SIZES 16 24 32 48 64 128 256 512)
set(QUAFFORA_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_src ${CMAKE_CURRENT_SOURCE_DIR}/icon/quaffora.svg)
set(icon_pngs "")
foreach(size ${QUAFFORA_ICON_SIZES})
  set(out ${QUAFFORA_ICON_DIR}/${size}x${size}/apps/org.quaffora.Quaffora.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUAFFORA_ICON_DIR}/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${icon_src} -o ${out}
    DEPENDS ${icon_src} VERBATIM)
  list(APPEND icon_pngs ${out})
endforeach()
set(window_icon ${QUAFFORA_ASSET_DIR}/icon.png)
add_custom_command(OUTPUT ${window_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUAFFORA_ASSET_DIR}
  COMMAND ${RSVG_CONVERT} -w 128 -h 128 ${icon_src} -o ${window_icon}
  DEPENDS ${icon_src} VERBATIM)
add_custom_target(quaffora_icons ALL DEPENDS ${icon_pngs} ${window_icon})
set(QUAFFORA_ICON_SIZES ${QUAFFORA_ICON_SIZES} PARENT_SCOPE)
set(QUAFFORA_ICON_DIR ${QUAFFORA_ICON_DIR} PARENT_SCOPE)
