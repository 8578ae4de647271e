# Installation: the two programs, their data, the desktop integration
# (launcher, icon, file types), the manual pages and the shell completion,
# and the Debian package CPack builds from the same rules. Installed
# programs find their data relative to their own location and through the
# XDG data folders (src/host/DataFolders.h), so a DESTDIR-staged or moved
# installation works as well as one in its configured prefix.
include(GNUInstallDirs)

set(_zolta_data ${PROJECT_SOURCE_DIR}/data)

install(TARGETS zolta-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The data folder: tool bar pictures that replace the theme's, and the
# view's cursors (cursors/).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zolta
        FILES_MATCHING PATTERN "*.png")
install(FILES ${_zolta_data}/completion/zolta-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zolta)

# The Vamp plugin with its category and description files, in the folder
# Vamp hosts search under the prefix: <prefix>/lib/vamp (/usr/lib/vamp,
# /usr/local/lib/vamp). Debian's host library does not search the
# multiarch folder /usr/lib/<triplet>/vamp, so the plugin does not go there.
if(TARGET zolta-vamp)
  set(ZOLTA_VAMP_INSTALL_DIR lib/vamp CACHE STRING "Folder under the prefix for the Vamp plugin library")
  install(TARGETS zolta-vamp LIBRARY DESTINATION ${ZOLTA_VAMP_INSTALL_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/src/vamp/zolta-vamp.cat ${PROJECT_SOURCE_DIR}/src/vamp/zolta-vamp.n3
          DESTINATION ${ZOLTA_VAMP_INSTALL_DIR})
endif()

if(TARGET zolta)
  install(TARGETS zolta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The user guide of Help > ZOLTA Help, made from the README.
  install(FILES ${ZOLTA_HELP_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/zolta/help)
  install(FILES ${_zolta_data}/desktop/zolta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_zolta_data}/mime/zolta.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES ${_zolta_data}/icons/zolta.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${_zolta_data}/icons/hicolor/${size}x${size}/apps/zolta.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# Manual pages, with the version filled in, compressed as Debian expects
# when gzip is there.
set(_zolta_pages zolta-cli)
if(TARGET zolta)
  list(APPEND _zolta_pages zolta)
endif()
find_program(ZOLTA_GZIP gzip)
set(_zolta_man_outputs)
foreach(page IN LISTS _zolta_pages)
  configure_file(${_zolta_data}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  if(ZOLTA_GZIP)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
                       COMMAND ${ZOLTA_GZIP} -9nc ${PROJECT_BINARY_DIR}/man/${page}.1 > ${PROJECT_BINARY_DIR}/man/${page}.1.gz
                       DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1
                       COMMENT "Compressing the manual page ${page}(1)")
    list(APPEND _zolta_man_outputs ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  else()
    list(APPEND _zolta_man_outputs ${PROJECT_BINARY_DIR}/man/${page}.1)
  endif()
endforeach()
add_custom_target(zolta_man ALL DEPENDS ${_zolta_man_outputs})
install(FILES ${_zolta_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A direct install into a live prefix refreshes the desktop's caches, so
# the launcher, the icon and the file types show at once. Staged installs
# (DESTDIR, CPack) leave that to the package manager's triggers.
option(ZOLTA_REFRESH_DESKTOP_CACHES "Refresh the MIME, desktop and icon caches after a direct install" ON)
if(ZOLTA_REFRESH_DESKTOP_CACHES AND TARGET zolta)
  install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
      set(_share "${CMAKE_INSTALL_PREFIX}/share")
      find_program(_update_mime update-mime-database)
      find_program(_update_desktop update-desktop-database)
      find_program(_update_icons gtk-update-icon-cache)
      if(_update_mime)
        execute_process(COMMAND ${_update_mime} "${_share}/mime")
      endif()
      if(_update_desktop)
        execute_process(COMMAND ${_update_desktop} -q "${_share}/applications")
      endif()
      if(_update_icons AND EXISTS "${_share}/icons/hicolor/index.theme")
        execute_process(COMMAND ${_update_icons} -q -t -f "${_share}/icons/hicolor")
      endif()
    endif()
  ]])
endif()

# The Debian package: `cpack -G DEB` in the build folder. Its dependencies
# are the shared libraries the programs actually link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolta)
set(CPACK_PACKAGE_VENDOR "ZOLTA developers")
set(CPACK_PACKAGE_CONTACT "ZOLTA developers <zolta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analysis, editing and resynthesis of sounds as sinusoidal partials")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ZOLTA analyses sounds into sinusoidal partials, shows them in a zoomable\n"
    "time-frequency graph where they can be edited and played, and\n"
    "resynthesises them to sound files. It reads and writes SDIF, reads ATS,\n"
    "SNDAN and several text formats. zolta-cli does the same work without a\n"
    "display, for batch work and scripts, the Python module zolta in\n"
    "notebooks and on Dask clusters, and the Vamp plugin \"ZOLTA Partials\"\n"
    "brings the analysis to Vamp hosts such as Sonic Visualiser.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module is built for one Python version and imports NumPy.
if(TARGET zolta_python)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}.99), python3-numpy")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
include(CPack)

if(ZOLTA_BUILD_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/install ${PROJECT_BINARY_DIR}/tests/install)
endif()
