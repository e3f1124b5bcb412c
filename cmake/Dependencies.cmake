# Every dependency comes from the system (Debian's packages); nothing is
# downloaded at configure time.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

if(VORLIX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()

if(NOT WIN32)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
endif()
