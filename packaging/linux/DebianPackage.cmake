# The Debian package: the program folder as /usr/lib/vorlix with the mark of
# an installed copy, /usr/bin/vorlix starting it, the desktop entry, its
# icon in two sizes, the AppStream metadata, the manual page, copyright,
# third-party notices and changelog.
# The desktop files are their own component, left out of `cmake --install`,
# which lays out a program folder only.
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

# The AppStream metadata's releases, one per changelog entry: its version,
# its date and its items.
set(VORLIX_APPSTREAM_ID invalid.vorlix.vorlix)
file(READ ${here}/changelog changelog)
string(CONFIGURE "${changelog}" changelog @ONLY)
# Semicolons would split the lines' list.
string(REPLACE ";" "<semicolon>" changelog "${changelog}")
string(REPLACE "\n" ";" changelog_lines "${changelog}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(VORLIX_APPSTREAM_RELEASES "")
set(items "")
foreach(line IN LISTS changelog_lines)
  string(REPLACE "&" "&amp;" line "${line}")
  string(REPLACE "<" "&lt;" line "${line}")
  string(REPLACE ">" "&gt;" line "${line}")
  if(line MATCHES "^vorlix \\(([^)]+)\\)")
    set(release_version ${CMAKE_MATCH_1})
    set(items "")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND items "          <li>${CMAKE_MATCH_1}")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND items " ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(year ${CMAKE_MATCH_3})
    set(day ${CMAKE_MATCH_1})
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    if(day LESS 10)
      set(day 0${day})
    endif()
    string(REPLACE "          <li>" "</li>\n          <li>" items "${items}")
    string(REGEX REPLACE "^</li>\n" "" items "${items}")
    string(APPEND VORLIX_APPSTREAM_RELEASES
      "    <release version=\"${release_version}\" date=\"${year}-${month}-${day}\">\n"
      "      <description>\n        <ul>\n${items}</li>\n        </ul>\n      </description>\n    </release>\n")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" VORLIX_APPSTREAM_RELEASES "${VORLIX_APPSTREAM_RELEASES}")
string(REPLACE "&lt;semicolon&gt;" ";" VORLIX_APPSTREAM_RELEASES "${VORLIX_APPSTREAM_RELEASES}")
set(metainfo ${out}/${VORLIX_APPSTREAM_ID}.metainfo.xml)
configure_file(${here}/vorlix.metainfo.xml.in ${metainfo} @ONLY)

set(desktop COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${out}/vorlix DESTINATION bin ${desktop})
install(FILES ${here}/vorlix.desktop DESTINATION share/applications ${desktop})
install(FILES ${metainfo} DESTINATION share/metainfo ${desktop})
foreach(size 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/app/resources/vorlix-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vorlix.png ${desktop})
endforeach()
install(FILES ${out}/vorlix.1.gz DESTINATION share/man/man1 ${desktop})
# The notices of the libraries linked statically into the programs, and the
# copyright file listing them.
add_custom_command(OUTPUT ${VORLIX_NOTICES} ${out}/copyright
  COMMAND ${notices_command} --copyright-template ${here}/copyright --copyright-out ${out}/copyright
  DEPENDS ${VORLIX_SHIPPED_BINARIES} ${VORLIX_NOTICES_TOOL} ${here}/copyright
  COMMENT "Third-party notices of the Debian package")
add_custom_target(vorlix_notices ALL DEPENDS ${VORLIX_NOTICES} ${out}/copyright)
install(FILES ${out}/copyright ${out}/changelog.gz ${VORLIX_NOTICES} DESTINATION share/doc/vorlix ${desktop})
# The mark of a copy the package installed (platform::kInstalledMark): in the
# program folder, but in the package only, so a folder laid out by
# `cmake --install` stays a portable one.
install(FILES ${here}/installed-by-package DESTINATION lib/vorlix ${desktop})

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
