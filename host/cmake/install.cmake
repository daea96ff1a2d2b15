# The program as an installed desktop application: its picture files, the
# desktop entry, the install layout and the Debian package.
#
#   PREFIX/bin/trelvik
#   PREFIX/lib/trelvik/webext/           the web process extension (found from the binary's place)
#   PREFIX/share/applications/ru.qorv.trelvik.desktop
#   PREFIX/share/icons/hicolor/<n>x<n>/apps/ru.qorv.trelvik.png
#   PREFIX/share/metainfo/ru.qorv.trelvik.metainfo.xml
#   PREFIX/share/doc/trelvik/copyright, changelog.gz

# Folders a package creates are 0755 whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The identity as the program itself has it (config/app_config.hpp), so the
# entry and the package cannot drift from it: TRELVIK_PRODUCTNAME,
# TRELVIK_IDENTIFIER, TRELVIK_DESCRIPTION, TRELVIK_PACKAGENAME, TRELVIK_COMPANYNAME.
file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/config/app_config.hpp" identity ENCODING UTF-8
  REGEX "^inline constexpr std::string_view k(ProductName|Identifier|Description|PackageName|CompanyName) = \"")
foreach(line IN LISTS identity)
  string(REGEX REPLACE "^inline constexpr std::string_view k([A-Za-z]+) = \"([^\"]*)\".*" "\\1;\\2" pair "${line}")
  list(GET pair 0 key)
  list(GET pair 1 value)
  string(TOUPPER "${key}" key)
  set(TRELVIK_${key} "${value}")
endforeach()
foreach(key PRODUCTNAME IDENTIFIER DESCRIPTION PACKAGENAME COMPANYNAME)
  if(NOT TRELVIK_${key})
    message(FATAL_ERROR "config/app_config.hpp: no ${key} found")
  endif()
endforeach()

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
set(DESKTOP_TEMPLATE "${CMAKE_CURRENT_SOURCE_DIR}/cmake/${TRELVIK_IDENTIFIER}.desktop.in")
install(CODE "
  set(TRELVIK_EXEC \"\${CMAKE_INSTALL_PREFIX}/bin/trelvik\")
  set(TRELVIK_PRODUCTNAME \"${TRELVIK_PRODUCTNAME}\")
  set(TRELVIK_DESCRIPTION \"${TRELVIK_DESCRIPTION}\")
  set(TRELVIK_IDENTIFIER \"${TRELVIK_IDENTIFIER}\")
  configure_file(\"${DESKTOP_TEMPLATE}\" \"${CMAKE_CURRENT_BINARY_DIR}/${TRELVIK_IDENTIFIER}.desktop\" @ONLY)
")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${TRELVIK_IDENTIFIER}.desktop" DESTINATION share/applications)

# The software centre's entry, the copyright file (the program's notice and
# the licences of the packages the embedded page is built from) and the
# changelog, compressed as Debian keeps it.
# The AppStream entry's release is the changelog's newest entry (the Version.OneSource test
# holds that to the project's version), dated as that entry is.
set(CHANGELOG "${CMAKE_CURRENT_SOURCE_DIR}/cmake/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CHANGELOG}")
file(STRINGS "${CHANGELOG}" trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES ", ([0-9][0-9]?) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "cmake/changelog: the newest entry's trailer has no date: ${trailer}")
endif()
set(day "${CMAKE_MATCH_1}")
set(year "${CMAKE_MATCH_3}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" month "${month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" day "${day}")
set(TRELVIK_RELEASE_DATE "${year}-${month}-${day}")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/${TRELVIK_IDENTIFIER}.metainfo.xml.in"
  "${CMAKE_CURRENT_BINARY_DIR}/${TRELVIK_IDENTIFIER}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${TRELVIK_IDENTIFIER}.metainfo.xml" DESTINATION share/metainfo)
find_program(NODE_EXECUTABLE node REQUIRED)
set(WEB_DIR "${CMAKE_CURRENT_SOURCE_DIR}/../web")
set(DOC_OUT "${CMAKE_CURRENT_BINARY_DIR}/doc")
add_custom_command(
  OUTPUT "${DOC_OUT}/copyright"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${DOC_OUT}"
  COMMAND "${NODE_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/tools/bundled_copyright.mjs"
    "${CMAKE_CURRENT_SOURCE_DIR}/cmake/copyright.head" "${WEB_DIR}" "${DOC_OUT}/copyright"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/bundled_copyright.mjs" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/copyright.head"
    "${WEB_DIR}/package-lock.json"
  COMMENT "Writing the copyright file")
add_custom_command(
  OUTPUT "${DOC_OUT}/changelog.gz"
  COMMAND ${CMAKE_COMMAND} -E copy "${CHANGELOG}" "${DOC_OUT}/changelog"
  COMMAND gzip -9nf "${DOC_OUT}/changelog"
  DEPENDS "${CHANGELOG}"
  COMMENT "Compressing the changelog")
add_custom_target(package_files ALL DEPENDS "${DOC_OUT}/copyright" "${DOC_OUT}/changelog.gz")
install(FILES "${DOC_OUT}/copyright" "${DOC_OUT}/changelog.gz" DESTINATION share/doc/${TRELVIK_PACKAGENAME})
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/cmake/lintian-overrides" DESTINATION share/lintian/overrides
  RENAME ${TRELVIK_PACKAGENAME})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${TRELVIK_PACKAGENAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${TRELVIK_COMPANYNAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TRELVIK_DESCRIPTION}")
# The README's words, without the self-update: a packaged program is
# updated by the package manager.
set(CPACK_PACKAGE_DESCRIPTION "A personal desktop tracker of schedules. Keep colour-coded schedules of
one-off, daily and weekly events and see them by day, week, month and as an
agenda; get a reminder before each occurrence (done or snooze it from the
reminder), mark occurrences done with a short summary, run a focus timer on
the current event, keep a mini widget on top, notes, links and statistics.

It lives in the tray, can start with the desktop, backs itself up daily and
imports and exports iCalendar, CSV/TSV, spreadsheets, pasted tables and
JSON. The interface speaks Russian, with English as the second language.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # trelvik_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRELVIK_COMPANYNAME} <trelvik@qorv.ru>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the binaries' own links; the emoji font is only
# loaded by the page at run time, so no link names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji")
include(CPack)
