# The program's version record, the one getVersion gives the page
# (bridge/app_info.cpp), read at configure time: the packages' version and
# the Windows program's version resource come from it.
file(STRINGS ${PROJECT_SOURCE_DIR}/bridge/app_info.cpp version_line REGEX "record\\[\"version\"\\] = \"")
string(REGEX MATCH "\"([0-9]+(\\.[0-9]+)*)\"" version_match "${version_line}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "No version record found in bridge/app_info.cpp")
endif()
set(VORLIX_VERSION ${CMAKE_MATCH_1})
# Four numbers for a version resource: 3.1.0 is 3,1,0,0.
string(REPLACE "." ";" VORLIX_VERSION_NUMBERS "${VORLIX_VERSION}.0.0.0")
list(SUBLIST VORLIX_VERSION_NUMBERS 0 4 VORLIX_VERSION_NUMBERS)
list(JOIN VORLIX_VERSION_NUMBERS "," VORLIX_VERSION_NUMBERS)
