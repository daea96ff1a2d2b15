# The program as an installed desktop application: its picture files, the
# desktop entry, the install layout and the Debian package.
#
#   PREFIX/bin/trelvik
#   PREFIX/lib/trelvik/webext/           the web process extension (found from the binary's place)
#   PREFIX/share/applications/ru.qorv.trelvik.desktop
#   PREFIX/share/icons/hicolor/<n>x<n>/apps/ru.qorv.trelvik.png

set(TRELVIK_IDENTIFIER "ru.qorv.trelvik")
set(TRELVIK_DESCRIPTION "Trelvik — трекер любых расписаний")

# The picture files, drawn at build time by the code that draws the tray's
# and the windows' icon.
pkg_check_modules(ICON_TOOL REQUIRED IMPORTED_TARGET cairo gdk-pixbuf-2.0)
add_executable(app_icons tools/app_icons.cpp src/lib/tray_icon.cpp)
target_include_directories(app_icons PRIVATE src "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(app_icons PRIVATE PkgConfig::ICON_TOOL PkgConfig::GLIB)

set(ICONS_OUT "${CMAKE_CURRENT_BINARY_DIR}/icons-out")
set(TRELVIK_ICON_SIZES 16 24 32 48 64 128 256)
set(ICON_FILES
  "${ICONS_OUT}/icons/32x32.png" "${ICONS_OUT}/icons/128x128.png"
  "${ICONS_OUT}/icons/128x128@2x.png" "${ICONS_OUT}/icons/icon.ico")
foreach(n ${TRELVIK_ICON_SIZES})
  list(APPEND ICON_FILES "${ICONS_OUT}/hicolor/${n}x${n}/apps/${TRELVIK_IDENTIFIER}.png")
endforeach()
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND app_icons "${ICONS_OUT}"
  DEPENDS app_icons
  COMMENT "Drawing the application's icons")
add_custom_target(app_icon_files ALL DEPENDS ${ICON_FILES})

include(GNUInstallDirs)
install(TARGETS trelvik RUNTIME DESTINATION bin)
if(TARGET trelvik-pipe)
  install(TARGETS trelvik-pipe LIBRARY DESTINATION lib/trelvik/webext
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
foreach(n ${TRELVIK_ICON_SIZES})
  install(FILES "${ICONS_OUT}/hicolor/${n}x${n}/apps/${TRELVIK_IDENTIFIER}.png"
    DESTINATION share/icons/hicolor/${n}x${n}/apps)
endforeach()

# The entry's Exec names the binary where this install puts it, so the
# prefix is read when installing (cpack installs under its own).
set(DESKTOP_TEMPLATE "${CMAKE_CURRENT_SOURCE_DIR}/cmake/trelvik.desktop.in")
install(CODE "
  set(TRELVIK_EXEC \"\${CMAKE_INSTALL_PREFIX}/bin/trelvik\")
  configure_file(\"${DESKTOP_TEMPLATE}\" \"${CMAKE_CURRENT_BINARY_DIR}/${TRELVIK_IDENTIFIER}.desktop\" @ONLY)
")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${TRELVIK_IDENTIFIER}.desktop" DESTINATION share/applications)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trelvik)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Qorv")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TRELVIK_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # trelvik_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Qorv <trelvik@qorv.ru>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The libraries come from the binaries' own links; the emoji font is only
# loaded by the page at run time, so no link names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji")
include(CPack)
