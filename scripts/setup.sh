#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsqlcipher-dev sqlcipher
  libjsoncpp-dev
  libgtest-dev googletest
  libgtk-3-dev xvfb xauth xdotool imagemagick
  libwebkit2gtk-4.1-dev fonts-wqy-microhei
  clang-14 libclang-rt-14-dev libbenchmark-dev
  valgrind time python3 nodejs
  dpkg-dev file lintian desktop-file-utils procps
  appstream devscripts x11-utils
  libjemalloc2 libtcmalloc-minimal4
)

log() { printf '[setup] %s\n' "$*" >&2; }
source "$(dirname "$0")/apt.sh"

find_missing "${packages[@]}"
[ ${#missing[@]} -eq 0 ] && exit 0
update_and_install true
