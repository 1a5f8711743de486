# Installation and the Debian package. The version comes from project() alone:
# the package, the metainfo and the release line all read PROJECT_VERSION.

if(NOT TARGET valuechart)
  return()
endif()

include(GNUInstallDirs)

# The project has no mailing address of its own; the reserved .invalid domain
# says so plainly instead of naming a person or an address nobody reads.
set(VALUECHART_MAINTAINER "The valuechart developers <valuechart@valuechart.invalid>")

configure_file("${PROJECT_SOURCE_DIR}/packaging/valuechart.metainfo.xml.in"
               "${PROJECT_BINARY_DIR}/packaging/valuechart.metainfo.xml" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/valuechart.1"
               "${PROJECT_BINARY_DIR}/packaging/valuechart.1" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in"
               "${PROJECT_BINARY_DIR}/packaging/changelog" @ONLY)

# Debian wants the manual page and the changelog compressed at the highest
# level, without a name or time stamp in the header, so that builds repeat.
find_program(VALUECHART_GZIP gzip REQUIRED)
set(compressed "")
foreach(name IN ITEMS valuechart.1 changelog)
  set(plain "${PROJECT_BINARY_DIR}/packaging/${name}")
  add_custom_command(OUTPUT "${plain}.gz"
    COMMAND "${VALUECHART_GZIP}" -9 -n -c "${plain}" > "${plain}.gz"
    DEPENDS "${plain}" VERBATIM)
  list(APPEND compressed "${plain}.gz")
endforeach()
add_custom_target(valuechart_documentation ALL DEPENDS ${compressed})

install(TARGETS valuechart RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/valuechart.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/valuechart.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${PROJECT_BINARY_DIR}/packaging/valuechart.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${PROJECT_BINARY_DIR}/packaging/valuechart.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/valuechart.lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME valuechart)
# A package without a Debian revision is native: its changelog is changelog.gz.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright"
              "${PROJECT_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/valuechart")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valuechart)
set(CPACK_PACKAGE_VENDOR "valuechart developers")
set(CPACK_PACKAGE_CONTACT "${VALUECHART_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VALUECHART_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the SVG icon engine as a plugin, which the library scan cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
# Where a desktop offers Wayland alone, Qt needs its Wayland platform plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
# CPack puts the summary first and indents these lines for dpkg.
set(CPACK_PACKAGE_DESCRIPTION [=[
valuechart shows one window with a line chart titled EUR / USD and a button.
Each press of the button reads output.csv from the current directory, takes
one whole number from each non-blank line and draws the numbers as a line.
The chart zooms and scrolls with the mouse.]=])
include(CPack)
