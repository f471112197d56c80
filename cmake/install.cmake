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
# The manifest too: the installed game checks its assets against it before the first frame.
install(FILES ${QUAFFORA_ASSET_DIR}/icon.png ${QUAFFORA_ASSET_DIR}/manifest.txt DESTINATION ${QUAFFORA_SHARE_DIR}/assets)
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

# Licence notices: the game's own, then the copyright file of every library the game links, loads
# or compiles in and of the fonts it reads (dist/libraries.txt), as the Debian package that carries
# it on the build machine states it: libraries/NAME.copyright (NAME with "-" for "/" and spaces).
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/libraries.txt library_lines REGEX "^[^#]")
set(noticed "")
foreach(line IN LISTS library_lines)
  string(REPLACE "|" ";" fields "${line}")
  list(TRANSFORM fields STRIP)
  list(GET fields 0 library)
  list(GET fields 3 package)
  string(REGEX REPLACE "[/ ]" "-" notice_name "${library}")
  if(notice_name IN_LIST noticed)
    continue()  # a second library file of the same project (libvorbis, libvorbisfile)
  endif()
  list(APPEND noticed ${notice_name})
  set(notice /usr/share/doc/${package}/copyright)
  if(EXISTS ${notice})
    install(FILES ${notice} DESTINATION ${CMAKE_INSTALL_DOCDIR}/libraries RENAME ${notice_name}.copyright)
  else()
    message(WARNING "no copyright file of ${library} at ${notice}: the install leaves its notice out")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dist/libraries.txt)

# `cmake --build <tree> --target uninstall` takes away what the last `cmake --install` of the tree
# wrote (its install_manifest.txt), and the folders that leaves empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DBINARY=${CMAKE_INSTALL_BINDIR}/quaffora -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  VERBATIM)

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
