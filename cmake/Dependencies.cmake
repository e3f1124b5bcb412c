# Every dependency comes from Debian's archive; nothing is downloaded at
# configure time. Linux: the system's packages through pkg-config. Windows:
# static libraries that scripts/win32-deps.sh builds from Debian's source
# packages, under the same target names, so the code's CMake files do not
# care which system they build for.
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
  pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  # The Linux program loads the engine's library through GModule.
  pkg_check_modules(GMODULE REQUIRED IMPORTED_TARGET gmodule-2.0)
  # The real engine (engines/webkit): the UI process library and the web
  # process extension's API.
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 webkit2gtk-web-extension-4.1)
  # The tests, the fuzz targets and the bench report through GoogleTest.
  if(VORLIX_BUILD_TESTS OR VORLIX_FUZZ OR VORLIX_BENCH)
    find_package(GTest REQUIRED)
  endif()
  return()
endif()

# --- Windows -------------------------------------------------------------------

# The prefix the deps script printed; by default the last one it built.
if(DEFINED ENV{VORLIX_DEPS_CACHE} AND NOT "$ENV{VORLIX_DEPS_CACHE}" STREQUAL "")
  set(vorlix_deps_cache "$ENV{VORLIX_DEPS_CACHE}")
else()
  set(vorlix_deps_cache "$ENV{HOME}/.cache/vorlix-win32-deps")
endif()
set(VORLIX_WIN32_DEPS "${vorlix_deps_cache}/current" CACHE PATH
  "Prefix with the Windows build's static libraries (output of scripts/win32-deps.sh)")
foreach(lib sqlcipher crypto jsoncpp)
  if(NOT EXISTS "${VORLIX_WIN32_DEPS}/lib/lib${lib}.a")
    message(FATAL_ERROR "No lib${lib}.a in VORLIX_WIN32_DEPS=${VORLIX_WIN32_DEPS}. "
      "Run scripts/win32-deps.sh and pass its output as -DVORLIX_WIN32_DEPS=...")
  endif()
endforeach()

add_library(vorlix_win32_crypto STATIC IMPORTED)
set_target_properties(vorlix_win32_crypto PROPERTIES
  IMPORTED_LOCATION "${VORLIX_WIN32_DEPS}/lib/libcrypto.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VORLIX_WIN32_DEPS}/include"
  INTERFACE_LINK_LIBRARIES "ws2_32;gdi32;crypt32;advapi32;user32")

add_library(PkgConfig::SQLCIPHER STATIC IMPORTED)
set_target_properties(PkgConfig::SQLCIPHER PROPERTIES
  IMPORTED_LOCATION "${VORLIX_WIN32_DEPS}/lib/libsqlcipher.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VORLIX_WIN32_DEPS}/include"
  INTERFACE_LINK_LIBRARIES vorlix_win32_crypto)

add_library(PkgConfig::JSONCPP STATIC IMPORTED)
set_target_properties(PkgConfig::JSONCPP PROPERTIES
  IMPORTED_LOCATION "${VORLIX_WIN32_DEPS}/lib/libjsoncpp.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VORLIX_WIN32_DEPS}/include")

# No DLL beside the program but the engine: the C and C++ runtimes and
# winpthreads go into every executable.
add_link_options(-static -static-libgcc -static-libstdc++)

# For the GUI program: the Unicode entry point (wWinMain) and no console.
# Console programs (the tests) keep the plain main.
add_library(vorlix_win32_gui INTERFACE)
target_compile_definitions(vorlix_win32_gui INTERFACE UNICODE _UNICODE)
target_link_options(vorlix_win32_gui INTERFACE -municode -mwindows)

if(VORLIX_BUILD_TESTS)
  # GoogleTest from Debian's googletest sources, built with the cross
  # compiler and without the project's warning flags.
  set(VORLIX_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian's googletest)")
  if(NOT EXISTS "${VORLIX_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources in ${VORLIX_GOOGLETEST_SOURCE} (apt-get install googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  get_directory_property(vorlix_saved_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory("${VORLIX_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${vorlix_saved_options}")
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  # Test cases are listed when ctest runs, under Wine, not while building:
  # the build then needs no Wine.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
