# The Windows archive and installer: the program folder (vorlix.exe,
# source.dll, help.html and a read-me saying where webview.dll goes), as a
# zip and as an NSIS installer into Program Files\Vorlix.
# The read-me is the packages' own: `cmake --install` lays out the three
# files of the program folder only.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/win32/readme.txt.in ${CMAKE_CURRENT_BINARY_DIR}/readme.txt @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/readme.txt DESTINATION . COMPONENT readme EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};vorlix;Unspecified;/"
  "${PROJECT_BINARY_DIR};vorlix;readme;/")

set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vorlix)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vorlix)
set(CPACK_NSIS_PACKAGE_NAME Vorlix)
set(CPACK_NSIS_DISPLAY_NAME "Vorlix ${VORLIX_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
# The Start-menu shortcut, to the program at the folder's root.
set(CPACK_PACKAGE_EXECUTABLES vorlix Vorlix)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME vorlix.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/resources/vorlix.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/app/resources/vorlix.ico)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# No licence has been granted: no page asking to accept one.
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
