# The Debian package: the program folder as /usr/lib/vorlix, /usr/bin/vorlix
# starting it, the desktop entry, its icon in two sizes, the manual page,
# copyright and changelog. The desktop files are their own component, left
# out of `cmake --install`, which lays out a program folder only.
set(here ${CMAKE_CURRENT_SOURCE_DIR}/linux)
set(out ${CMAKE_CURRENT_BINARY_DIR}/linux)
file(MAKE_DIRECTORY ${out})

# Debian wants the changelog and the manual page compressed, without a time
# stamp in the gzip header.
foreach(name changelog vorlix.1)
  configure_file(${here}/${name} ${out}/${name} @ONLY)
  execute_process(COMMAND gzip -9nf ${out}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${out}/${name} failed")
  endif()
endforeach()
# A relative link, so that the package also works unpacked somewhere else.
file(CREATE_LINK ../lib/vorlix/vorlix ${out}/vorlix SYMBOLIC)

set(desktop COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${out}/vorlix DESTINATION bin ${desktop})
install(FILES ${here}/vorlix.desktop DESTINATION share/applications ${desktop})
foreach(size 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/app/resources/vorlix-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vorlix.png ${desktop})
endforeach()
install(FILES ${out}/vorlix.1.gz DESTINATION share/man/man1 ${desktop})
install(FILES ${here}/copyright ${out}/changelog.gz DESTINATION share/doc/vorlix ${desktop})

set(CPACK_GENERATOR DEB)
# The program folder's files into /usr/lib/vorlix, the desktop files from
# /usr (the fourth item, a folder in the package, comes before the prefix).
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};vorlix;Unspecified;/usr/lib/vorlix"
  "${PROJECT_BINARY_DIR};vorlix;desktop;/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A practice application for the numeric keypad: digit drills and voucher
amounts, the history of the practice runs, per-digit error counts and a CSV
export of the history. Its pages, in Chinese, run in a WebKitGTK web view;
the history and the settings are kept in an encrypted SQLite database in
the user's data folder.")
# The libraries it links, found by dpkg-shlibdeps; the pages' Chinese text
# needs a font with CJK characters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
