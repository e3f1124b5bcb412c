# The Windows archive and installer: the program folder (vorlix.exe,
# source.dll, help.html, help.en.html, a read-me saying where webview.dll goes, the licence
# and the third-party notices), as a zip and as an NSIS installer into
# Program Files\Vorlix.
# The read-me is the packages' own: `cmake --install` lays out the three
# files of the program folder only.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/win32/readme.txt.in ${CMAKE_CURRENT_BINARY_DIR}/readme.txt @ONLY)
# The licence and the notices of the libraries linked into vorlix.exe, with
# the licence texts they refer to (Windows has no Debian licence folder).
add_custom_command(OUTPUT ${VORLIX_NOTICES}
  COMMAND ${notices_command} --common-licenses
  DEPENDS ${VORLIX_SHIPPED_BINARIES} ${VORLIX_NOTICES_TOOL}
  COMMENT "Third-party notices of vorlix.exe")
add_custom_target(vorlix_notices ALL DEPENDS ${VORLIX_NOTICES})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/readme.txt ${VORLIX_NOTICES} DESTINATION . COMPONENT readme EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT readme EXCLUDE_FROM_ALL)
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
# The licence page shows the MIT licence.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The uninstaller also removes the registry value "path" that the program
# writes at every start, then its keys if nothing else is left in them. The
# key is the program's own (platform/platform_win32.cpp).
file(STRINGS ${PROJECT_SOURCE_DIR}/platform/platform_win32.cpp key_line REGEX "kKey\\[\\] = L\"Software")
string(REGEX MATCH "L\"(Software[^\"]*)\"" key_match "${key_line}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "No registry key found in platform/platform_win32.cpp")
endif()
set(program_key "${CMAKE_MATCH_1}")  # backslashes doubled, as C and CPack's settings both want them
string(REGEX REPLACE "\\\\\\\\[^\\\\]*$" "" vendor_key "${program_key}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  DeleteRegValue HKLM \\\"${program_key}\\\" \\\"path\\\"
  DeleteRegKey /ifempty HKLM \\\"${program_key}\\\"
  DeleteRegKey /ifempty HKLM \\\"${vendor_key}\\\"")
