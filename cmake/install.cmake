# The desktop install: `cmake --install` lays the game out as a Linux desktop expects it (the FHS
# tree below the prefix), and CPack wraps that same tree into a .deb.
#
#   bin/quaffora
#   share/quaffora/assets/, share/quaffora/data/        the built sprites and sounds, the data files
#   share/applications/<id>.desktop                     the menu entry
#   share/icons/hicolor/<size>/apps/<id>.png, scalable/apps/<id>.svg
#   share/metainfo/<id>.metainfo.xml                    the AppStream description
#   share/doc/quaffora/                                 the game's copyright notice and the libraries'
#
# The game finds share/quaffora/ from its own place (../share/quaffora beside bin/), so the
# tree works under any prefix.
include(GNUInstallDirs)

set(QUAFFORA_APP_ID org.quaffora.Quaffora)
set(QUAFFORA_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/quaffora)

install(TARGETS quaffora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The build tree's assets/ and data/ folders are also CMake's own folders for those directories:
# only what the game reads is installed.
install(DIRECTORY ${QUAFFORA_ASSET_DIR}/sprites ${QUAFFORA_ASSET_DIR}/sounds DESTINATION ${QUAFFORA_SHARE_DIR}/assets
        PATTERN "*.tmp" EXCLUDE)
install(FILES ${QUAFFORA_ASSET_DIR}/icon.png DESTINATION ${QUAFFORA_SHARE_DIR}/assets)
list(TRANSFORM QUAFFORA_DATA_FILES PREPEND ${QUAFFORA_DATA_DIR}/ OUTPUT_VARIABLE data_files)
install(FILES ${data_files} ${QUAFFORA_DATA_DIR}/privacy.html DESTINATION ${QUAFFORA_SHARE_DIR}/data)

install(FILES ${CMAKE_SOURCE_DIR}/dist/${QUAFFORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${QUAFFORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${QUAFFORA_ICON_SIZES})
  install(FILES ${QUAFFORA_ICON_DIR}/${size}x${size}/apps/${QUAFFORA_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/icon/quaffora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${QUAFFORA_APP_ID}.svg)

# Licence notices: the game's own, then the copyright file of every library the game links or
# compiles in, as the Debian package that carries it on the build machine states it.
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(QUAFFORA_LIBRARY_NOTICES
  SDL2=libsdl2-2.0-0 SDL2_mixer=libsdl2-mixer-2.0-0 SDL2_ttf=libsdl2-ttf-2.0-0
  SDL2_image=libsdl2-image-2.0-0 Box2D=libbox2d2 SQLite=libsqlite3-0 Fontconfig=libfontconfig1
  nlohmann-json=nlohmann-json3-dev DejaVu-fonts=fonts-dejavu-core)
foreach(entry ${QUAFFORA_LIBRARY_NOTICES})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 library)
  list(GET pair 1 package)
  set(notice /usr/share/doc/${package}/copyright)
  if(EXISTS ${notice})
    install(FILES ${notice} DESTINATION ${CMAKE_INSTALL_DOCDIR}/libraries RENAME ${library}.copyright)
  else()
    message(WARNING "no copyright file of ${library} at ${notice}: the install leaves its notice out")
  endif()
endforeach()

# The .deb: `cpack -G DEB` in a build tree. Its Depends line comes from the shared libraries the
# binary links (dpkg-shlibdeps), not from a hand-kept list.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quaffora)
set(CPACK_PACKAGE_VENDOR "The Quaffora developers")
# No public address yet: a reserved domain, so nothing is mailed to a stranger.
set(CPACK_PACKAGE_CONTACT "The Quaffora developers <developers@quaffora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drink simulator: tilt the glass to drink, shake it to refill")
set(CPACK_PACKAGE_DESCRIPTION "A glass of the chosen drink fills the screen. Its surface stays level while the glass
tilts, tipping it pours the drink out, a shake fills it again. Fruit and ice float in it,
and coins buy new drinks, additives and glasses.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font is found through fontconfig at run time, and SDL2_mixer is loaded when sound starts:
# neither is linked, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libsdl2-mixer-2.0-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
