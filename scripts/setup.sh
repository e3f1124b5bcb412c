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
  valgrind time python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
