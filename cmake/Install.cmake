# Installing and packaging the game (cmake --install, make package).
#
#   bin/gemlore                            (the Debian package: /usr/games/gemlore)
#   share/gemlore/                         the assets
#   share/applications/, share/metainfo/   the menu entry and its AppStream description
#   share/icons/hicolor/                   the icon, 16 to 512 pixels and scalable
#   share/man/man6/gemlore.6.gz            the manual
#   share/doc/gemlore/                     copyright and changelog (Debian wants them)
#
# The version comes from project() alone; the manual, the metainfo and the changelog take it
# from there. The installed program finds share/gemlore/ from its own place (../share/gemlore
# next to bin/), then at the prefix it was configured for.
include(GNUInstallDirs)
# Installing (and CPack's staging install) takes what is built and builds nothing: a package
# made while tests run must not relink the test programs under them. `make install` and
# `make package` build first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(GEMLORE_APP_ID io.github.gemlore.Gemlore)
set(GEMLORE_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/gemlore)
set(GEMLORE_RELEASE_DATE 2026-12-25)  # of this version; the metainfo and the manual show it
set(GEMLORE_CHANGELOG_DATE "Fri, 25 Dec 2026 12:00:00 +0000")

foreach(program gemlore gemlore_test_page)  # the second: the web build's test page
  if(TARGET ${program})
    target_compile_definitions(${program} PRIVATE
      GEMLORE_APP_ID="${GEMLORE_APP_ID}"
      GEMLORE_INSTALL_DATADIR="${GEMLORE_DATA_DIR}"
      GEMLORE_RELATIVE_DATADIR="${CMAKE_INSTALL_DATADIR}/gemlore")
  endif()
endforeach()

set(dist ${CMAKE_SOURCE_DIR}/dist)
set(gen ${CMAKE_BINARY_DIR}/dist)
configure_file(${dist}/${GEMLORE_APP_ID}.metainfo.xml.in ${gen}/${GEMLORE_APP_ID}.metainfo.xml @ONLY)
configure_file(${dist}/gemlore.6.in ${gen}/gemlore.6 @ONLY)
configure_file(${dist}/changelog.in ${gen}/changelog @ONLY)

# Debian keeps manuals and changelogs gzip-compressed, without a time stamp (-n).
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${gen}/gemlore.6.gz ${gen}/changelog.gz
  COMMAND ${GZIP} -9nc ${gen}/gemlore.6 > ${gen}/gemlore.6.gz
  COMMAND ${GZIP} -9nc ${gen}/changelog > ${gen}/changelog.gz
  DEPENDS ${gen}/gemlore.6 ${gen}/changelog
  COMMENT "Compressing the manual and the changelog")
add_custom_target(gemlore_dist_files ALL DEPENDS ${gen}/gemlore.6.gz ${gen}/changelog.gz)

install(TARGETS gemlore RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The DejaVu fonts are Debian's own (fonts-dejavu-core, which the package depends on): the
# installed tree links to the system's files instead of holding copies of them. The source
# tree and the web page keep their copies.
set(GEMLORE_SYSTEM_FONTS /usr/share/fonts/truetype/dejavu)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/gemlore
        PATTERN "DejaVuSans*.ttf" EXCLUDE PATTERN "LICENSE-DejaVu.txt" EXCLUDE)
# Under /usr (the package, whose staging CPack installs into) the link is relative, as Debian
# wants links within /usr; under any other prefix it names the system's file.
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  install(CODE "
    set(target ${GEMLORE_SYSTEM_FONTS}/${font})
    if(CMAKE_INSTALL_PREFIX STREQUAL /usr OR CMAKE_INSTALL_PREFIX MATCHES /_CPack_Packages/.*/usr\$)
      set(target ../../fonts/truetype/dejavu/${font})
    endif()
    file(CREATE_LINK \${target}
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/gemlore/fonts/${font}\"
      SYMBOLIC)")
endforeach()
install(FILES ${dist}/${GEMLORE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${gen}/${GEMLORE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${dist}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${gen}/gemlore.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${dist}/copyright ${gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gemlore)

# ---- the Debian package (make package: cpack -G DEB) ----------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gemlore)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Gemlore developers")
set(CPACK_PACKAGE_CONTACT "The Gemlore developers <gemlore@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait match-3 puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
  "Swap two neighbouring gems so that three or more of one colour line up,\n\
make special gems from longer lines and crossing shapes, and meet each\n\
level's targets before the moves run out, level after level on a scrolling\n\
map. Plays with the mouse, the keyboard or a game controller.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${dist}/cpack-games.cmake)  # the program goes to /usr/games
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # gemlore_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://gemlore.github.io/)
# The runtime libraries the binary links, as dpkg-shlibdeps finds them; plus the GL drivers
# it opens at run time (EGL and Mesa's drivers are loaded, not linked) and the fonts its
# installed tree links to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl, libtiff and SDL2_mixer are opened at run time (not seen by shlibdeps): named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgl1-mesa-dri, libegl1, libcurl4, libtiff6, libsdl2-mixer-2.0-0, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
