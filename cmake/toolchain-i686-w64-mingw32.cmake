# Cross build for the 32-bit Windows program: mingw-w64 for i686 with the
# posix thread model (std::thread and friends need it). Programs of the build
# (unit tests, test discovery) run through Wine by way of wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VORLIX_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VORLIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORLIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORLIX_MINGW_TRIPLE}-windres)
# The -posix suffix hides the tool prefix from CMake's own guess.
find_program(CMAKE_AR ${VORLIX_MINGW_TRIPLE}-ar REQUIRED)
find_program(CMAKE_RANLIB ${VORLIX_MINGW_TRIPLE}-ranlib REQUIRED)

# Headers and libraries from the target's root only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VORLIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One Wine prefix per build folder, made on first use.
set(CMAKE_CROSSCOMPILING_EMULATOR
  "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;--prefix=${CMAKE_BINARY_DIR}/wineprefix")
