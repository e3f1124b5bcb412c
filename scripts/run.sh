#!/usr/bin/env bash
# The run command: set-up and build, lay out the program folder, then start
# the program in it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)"
program=build/linux/program
cmake --install build/linux --prefix "$program" >/dev/null

if [ ! -f "$program/source.dll" ]; then
  cat <<MSG
Built and laid out in $program: vorlix, the web engine webview.so and its
extension. Still missing: the page application's package source.dll (pack
one with build/linux/tools/vorlix-package pack DIR $program/source.dll,
DIR holding tools.html and its files).
MSG
  exit 0
fi
exec "$program/vorlix"
