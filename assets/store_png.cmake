# Rasterises one SVG sprite and stores it at the depth its pixels need, run by quaffora_sprite():
#   cmake -DSVG=in.svg -DPNG=out.png -DWIDTH=w -DHEIGHT=h -DLOSSLESS=ON|OFF
#         -DRSVG=rsvg-convert -DPNGQUANT=pngquant -DOPTIPNG=optipng -P store_png.cmake
# A picture that a palette of 256 colours shows the same to the eye (pngquant's quality 90 or
# better) is stored with that palette; the rest stay true colour. optipng then drops what the
# pixels do not use, losslessly: the alpha channel of an opaque picture, colour of a grey one,
# palette entries and bits beyond the ones needed. LOSSLESS pictures (the smooth full-screen
# backgrounds, where a palette could band) skip the palette step.
set(raw ${PNG}.raw.png)
execute_process(COMMAND ${RSVG} -w ${WIDTH} -h ${HEIGHT} ${SVG} -o ${raw} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "rsvg-convert failed on ${SVG}")
endif()
set(kept FALSE)
if(NOT LOSSLESS)
  # Exit 99: the palette would not look the same, so the true-colour picture is kept.
  execute_process(COMMAND ${PNGQUANT} --force --strip --quality=90-100 --speed 4 --output ${PNG} ${raw}
                  RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    set(kept TRUE)
  elseif(NOT rc EQUAL 99)
    message(FATAL_ERROR "pngquant failed on ${raw} (${rc})")
  endif()
endif()
if(NOT kept)
  file(RENAME ${raw} ${PNG})
else()
  file(REMOVE ${raw})
endif()
execute_process(COMMAND ${OPTIPNG} -quiet -o2 -strip all ${PNG} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "optipng failed on ${PNG}")
endif()
