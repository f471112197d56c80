# Rasterises one SVG sprite and stores it at the depth its pixels need, run by quaffora_sprite():
#   cmake -DSVG=in.svg -DPNG=out.png -DRAW=scratch.png -DWIDTH=w -DHEIGHT=h -DLOSSLESS=ON|OFF
#         -DRSVG=rsvg-convert -DPNGQUANT=pngquant -DOPTIPNG=optipng
#         [-DCACHE=folder -DTOOLS=hash-of-the-tools'-versions] -P store_png.cmake
# A picture that a palette of 256 colours shows the same to the eye (pngquant's quality 90 or
# better) is stored with that palette; the rest stay true colour. optipng then drops what the
# pixels do not use, losslessly: the alpha channel of an opaque picture, colour of a grey one,
# palette entries and bits beyond the ones needed. LOSSLESS pictures (the smooth full-screen
# backgrounds, where a palette could band) skip the palette step.
# The first rasterisation goes to a scratch file outside the asset folder: an interrupted build
# leaves nothing there that an install would pick up.
# With CACHE (cmake/asset_cache.cmake) the picture is taken from there when its key is, and put
# there once made.
if(CACHE)
  file(SHA256 ${SVG} svg_hash)
  file(SHA256 ${CMAKE_CURRENT_LIST_FILE} script_hash)
  string(SHA256 key "${svg_hash} ${WIDTH}x${HEIGHT} lossless=${LOSSLESS} ${script_hash} ${TOOLS}")
  set(cached ${CACHE}/sprites/${key}.png)
  if(EXISTS ${cached})
    file(COPY_FILE ${cached} ${PNG})
    file(TOUCH_NOCREATE ${PNG})  # newer than its source, whatever the cached file's age
    return()
  endif()
endif()

set(raw ${RAW})
execute_process(COMMAND ${RSVG} -w ${WIDTH} -h ${HEIGHT} ${SVG} -o ${raw} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "rsvg-convert failed on ${SVG}")
endif()
set(quantised FALSE)
# One thread each: the build already runs one of these per job.
set(ENV{OMP_NUM_THREADS} 1)
if(NOT LOSSLESS)
  # Exit 99: the palette would not look the same, so the true-colour picture is kept.
  execute_process(COMMAND ${PNGQUANT} --force --strip --quality=90-100 --speed 4 --output ${PNG} ${raw}
                  RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    set(quantised TRUE)
  elseif(NOT rc EQUAL 99)
    message(FATAL_ERROR "pngquant failed on ${raw} (${rc})")
  endif()
endif()
if(NOT quantised)
  file(COPY_FILE ${raw} ${PNG})
endif()
file(REMOVE ${raw})
# -o1: its one trial gives the same bytes as -o2's eight for nearly every sprite (3 of 132 come out
# under 2 % larger) at a seventh of the time.
execute_process(COMMAND ${OPTIPNG} -quiet -o1 -strip all ${PNG} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "optipng failed on ${PNG}")
endif()
if(CACHE)
  file(MAKE_DIRECTORY ${CACHE}/sprites)
  string(RANDOM LENGTH 12 tag)
  file(COPY_FILE ${PNG} ${cached}.${tag}.tmp)
  file(RENAME ${cached}.${tag}.tmp ${cached})
endif()
