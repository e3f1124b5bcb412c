# The hardening Debian's own packages are built with, for every binary of the
# build: the flags dpkg-buildflags adds for DEB_BUILD_MAINT_OPTIONS=hardening=+all
# (those it gives with hardening=+all and not with hardening=-all), then stack
# clash and control-flow protection where this dpkg release does not name them
# yet. _FORTIFY_SOURCE is left out under the sanitizers, which replace the same
# functions, and where nothing is optimised (it needs -O). The Windows program
# takes the compiler's flags (the ELF linker flags mean nothing in a PE file)
# and the PE headers' ASLR and DEP bits instead.
option(VORLIX_HARDEN "Build with Debian's hardening flags" ON)
if(NOT VORLIX_HARDEN OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

find_program(VORLIX_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VORLIX_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags not found (Debian's dpkg-dev; scripts/setup.sh installs it), "
    "or configure with -DVORLIX_HARDEN=OFF")
endif()

# The flags of `kind` (CPPFLAGS, CXXFLAGS, LDFLAGS) that hardening=+all adds.
function(vorlix_hardening_flags kind out)
  foreach(setting +all -all)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${setting}
        ${VORLIX_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags${setting} UNIX_COMMAND "${flags}")
  endforeach()
  list(REMOVE_ITEM flags+all ${flags-all})
  set(${out} ${flags+all} PARENT_SCOPE)
endfunction()

vorlix_hardening_flags(CPPFLAGS hardening_cppflags)
vorlix_hardening_flags(CXXFLAGS hardening_cxxflags)
vorlix_hardening_flags(LDFLAGS hardening_ldflags)

include(CheckCXXCompilerFlag)
set(hardening_extra -fstack-clash-protection)
if(NOT WIN32)
  # Intel CET marks; no PE linker of this toolchain sets the matching bit.
  list(APPEND hardening_extra -fcf-protection)
endif()
foreach(flag ${hardening_extra})
  string(MAKE_C_IDENTIFIER "VORLIX_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported} AND NOT flag IN_LIST hardening_cxxflags)
    list(APPEND hardening_cxxflags ${flag})
  endif()
endforeach()

string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
if(VORLIX_SANITIZE OR build_type STREQUAL "DEBUG" OR build_type STREQUAL "")
  list(FILTER hardening_cppflags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()

if(WIN32)
  # -z relro / -z now are ELF's; a PE file gets ASLR (with its relocations)
  # and no-execute data instead.
  list(FILTER hardening_ldflags EXCLUDE REGEX "^-Wl,-z,")
  list(APPEND hardening_ldflags -Wl,--dynamicbase -Wl,--nxcompat)
  # mingw's stack protector and fortified functions live in libssp, which
  # the compiler driver links only when told of the protector.
  set(protector ${hardening_cxxflags})
  list(FILTER protector INCLUDE REGEX "^-fstack-protector")
  list(APPEND hardening_ldflags ${protector})
endif()

add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${hardening_cppflags};${hardening_cxxflags}>")
add_link_options(${hardening_ldflags})
# Position-independent executables: the compiler's default on Debian, asked
# for explicitly so that no toolchain leaves it out.
if(NOT WIN32)
  include(CheckPIESupported)
  check_pie_supported()
endif()
list(JOIN hardening_cppflags " " shown_cpp)
list(JOIN hardening_cxxflags " " shown_cxx)
list(JOIN hardening_ldflags " " shown_ld)
message(STATUS "Hardening: ${shown_cpp} ${shown_cxx} | link: ${shown_ld}")
