#!/usr/bin/env bash
# The run command: set-up and build, then start the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)"

if [ -x build/linux/app/vorlix ]; then
  exec build/linux/app/vorlix
fi
cat <<MSG
Built so far: the package tool build/linux/tools/vorlix-package and the libraries
of the package reader, the text and JSON conversions and the user database.
Still missing: the program vorlix itself (window, web view engine, script
functions) and the page application's package source.dll.
MSG
