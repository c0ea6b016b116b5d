# Installing to a prefix: the programs in bin/, everything they read in
# share/velta/ (found from bin/ as ../share/velta), a menu entry, an icon,
# manual pages and the command line's completion. The build tree already holds
# the files the programs read, so they are installed from there.
include(GNUInstallDirs)
set(VELTA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/velta)

install(TARGETS velta-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VELTA_RUNTIME_DIR}/Database/Velta.db DESTINATION ${VELTA_INSTALL_DATADIR}/Database)
# The attributions the public data's licences require go wherever the data goes.
install(FILES ${VELTA_RUNTIME_DIR}/Database/DATA-LICENSES.md DESTINATION ${VELTA_INSTALL_DATADIR}/Database)
foreach(folder XLTemplate help Maps examples)
  install(DIRECTORY ${VELTA_RUNTIME_DIR}/${folder} DESTINATION ${VELTA_INSTALL_DATADIR})
endforeach()
# The documents are named after their titles; whatever PDFs the build made.
install(CODE "file(GLOB velta_documents \"${VELTA_RUNTIME_DIR}/*.pdf\")
  file(INSTALL \${velta_documents} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${VELTA_INSTALL_DATADIR}\")")

install(FILES ${CMAKE_SOURCE_DIR}/src/app/cli/velta-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/src/app/cli/velta-cli.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velta-cli)

if(TARGET velta)
  install(TARGETS velta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/src/app/gui/velta.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/src/app/gui/velta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/src/app/gui/velta.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# A Debian package of the whole program: "cpack -G DEB" in the build folder
# (or the target "package"). Its run-time dependencies are read from the
# programs' libraries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME velta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VELTA developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "consequence analysis of adverse events for water and wastewater utilities")
set(CPACK_PACKAGE_DESCRIPTION
  "VELTA estimates what one adverse event (loss of operating assets, a hazardous gas release, contamination, loss of wastewater service) costs a drinking-water or wastewater utility, the regional economy and public health, and writes an Excel workbook of the results. Includes the window program velta and the command line velta-cli.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VELTA developers <velta-help@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpq is opened only when a team store is used, so dpkg-shlibdeps cannot
# see it; the package still brings it, as it did while it was linked.
# The plume map's typeface is read from its file, which dpkg-shlibdeps cannot
# see either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpq5, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
