# Installation and the Debian package. The version comes from project() alone:
# the package, the metainfo and the release line all read PROJECT_VERSION.

if(NOT TARGET valuechart)
  return()
endif()

include(GNUInstallDirs)

configure_file("${PROJECT_SOURCE_DIR}/packaging/valuechart.metainfo.xml.in"
               "${PROJECT_BINARY_DIR}/packaging/valuechart.metainfo.xml" @ONLY)

install(TARGETS valuechart RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/valuechart.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/valuechart.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${PROJECT_BINARY_DIR}/packaging/valuechart.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valuechart)
set(CPACK_PACKAGE_VENDOR "valuechart developers")
set(CPACK_PACKAGE_CONTACT "valuechart developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary first and indents these lines for dpkg.
set(CPACK_PACKAGE_DESCRIPTION [=[
valuechart shows one window with a line chart titled EUR / USD and a button.
Each press of the button reads output.csv from the current directory, takes
one whole number from each non-blank line and draws the numbers as a line.
The chart zooms and scrolls with the mouse.]=])
include(CPack)
