# The web page (the `web` preset, scripts/web build): the game compiled by Emscripten, its files
# packed beside it, and our own page around it.
#
# The sprites and sounds are made as in any cross build: by the build machine's tools (rsvg-convert,
# and soundgen built for the host by tools/soundgen).
set(QUAFFORA_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "where the page and its files are written")
set(QUAFFORA_WEB_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "DejaVu Sans and its bold face")

# The libraries built for the page: scripts/web gives their prefix as QUAFFORA_WEB_LIBS and as
# CMAKE_FIND_ROOT_PATH (which the packages above are found under).
set(QUAFFORA_WEB_LIBS "" CACHE PATH "prefix of the libraries built with Emscripten")
if(QUAFFORA_WEB_LIBS)
  # Only for this configure's pkg-config, not for the host tools built during the build.
  set(ENV{PKG_CONFIG_LIBDIR} ${QUAFFORA_WEB_LIBS}/lib/pkgconfig)
endif()

# A browser has no fontconfig: the page ships the fonts (below).
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)

# The libraries are static here: their packages name them SDL2_ttf::SDL2_ttf-static and so on.
foreach(lib SDL2 SDL2_ttf SDL2_image SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()

# Called once the game's targets exist.
function(quaffora_web_page)
  set(page ${QUAFFORA_WEB_PAGE_DIR})
  set(fonts ${CMAKE_BINARY_DIR}/fonts)
  file(MAKE_DIRECTORY ${fonts})
  configure_file(${QUAFFORA_WEB_FONT_DIR}/DejaVuSans.ttf ${fonts}/DejaVuSans.ttf COPYONLY)
  configure_file(${QUAFFORA_WEB_FONT_DIR}/DejaVuSans-Bold.ttf ${fonts}/DejaVuSans-Bold.ttf COPYONLY)

  # The game: game.js, game.wasm, game.worker.js (its threads) and game.data (assets, data, fonts
  # in the browser's file system at /assets, /data and /fonts).
  set_target_properties(quaffora PROPERTIES OUTPUT_NAME game SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page})
  # The mixer is linked here (a desktop game opens it when it opens its sound output).
  target_link_libraries(quaffora PRIVATE SDL2_mixer::SDL2_mixer)
  target_link_options(quaffora PRIVATE
    "SHELL:-s PTHREAD_POOL_SIZE=6"          # workers made before main: a browser starts one only between frames
    "SHELL:-s INITIAL_MEMORY=268435456" "SHELL:-s ALLOW_MEMORY_GROWTH=1" -Wno-pthreads-mem-growth
    "SHELL:-s FORCE_FILESYSTEM=1" -lidbfs.js
    # SDL's audio resumes the page's audio context on the first touch or key (browsers start it muted).
    # (the names begin with $, which a shell would expand: they are read from a file)
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/default_library_funcs.json"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
    "SHELL:-s EXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    "SHELL:-s ENVIRONMENT=web,worker" "SHELL:-s MIN_WEBGL_VERSION=1" "SHELL:-s MAX_WEBGL_VERSION=2"
    "SHELL:--preload-file ${QUAFFORA_ASSET_DIR}@/assets"
    "SHELL:--preload-file ${QUAFFORA_DATA_DIR}@/data"
    "SHELL:--preload-file ${fonts}@/fonts"
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_quaffora.js")
  set_property(TARGET quaffora APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_quaffora.js)

  # The page around it: our HTML, loader, service worker, manifest, icons and the licences.
  set(page_files index.html loader.js sw.js manifest.webmanifest)
  set(outputs "")
  foreach(f ${page_files})
    add_custom_command(OUTPUT ${page}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${page}/${f}
      DEPENDS ${CMAKE_SOURCE_DIR}/web/${f} VERBATIM)
    list(APPEND outputs ${page}/${f})
  endforeach()
  set(icons ${QUAFFORA_ICON_DIR})
  add_custom_command(OUTPUT ${page}/icon-192.png ${page}/icon-512.png
    COMMAND ${CMAKE_COMMAND} -E copy ${icons}/256x256/apps/org.quaffora.Quaffora.png ${page}/icon-192.png
    COMMAND ${CMAKE_COMMAND} -E copy ${icons}/512x512/apps/org.quaffora.Quaffora.png ${page}/icon-512.png
    DEPENDS quaffora_icons VERBATIM)
  list(APPEND outputs ${page}/icon-192.png ${page}/icon-512.png)
  # Licences: the game's notice, then each library's as its Debian package states it.
  set(notices COMMAND ${CMAKE_COMMAND} -E make_directory ${page}/licences
              COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/copyright ${page}/licences/quaffora.txt)
  foreach(pair SDL2:libsdl2-2.0-0 SDL2_image:libsdl2-image-2.0-0 SDL2_ttf:libsdl2-ttf-2.0-0
               SDL2_mixer:libsdl2-mixer-2.0-0 FreeType:libfreetype6 libpng:libpng16-16 zlib:zlib1g
               libogg:libogg0 libvorbis:libvorbis0a Box2D:libbox2d2 SQLite:libsqlite3-0
               nlohmann-json:nlohmann-json3-dev DejaVu-fonts:fonts-dejavu-core)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 library)
    list(GET pair 1 package)
    if(EXISTS /usr/share/doc/${package}/copyright)
      list(APPEND notices COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/${package}/copyright
                                  ${page}/licences/${library}.txt)
    else()
      message(WARNING "no copyright file of ${library} at /usr/share/doc/${package}/copyright")
    endif()
  endforeach()
  add_custom_command(OUTPUT ${page}/licences/quaffora.txt ${notices} DEPENDS ${CMAKE_SOURCE_DIR}/dist/copyright VERBATIM)
  list(APPEND outputs ${page}/licences/quaffora.txt)
  add_custom_target(quaffora_web_page ALL DEPENDS ${outputs})
  add_dependencies(quaffora_web_page quaffora)
endfunction()
