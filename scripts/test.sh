#!/usr/bin/env bash
# The test command: set-up, build and every test tier that exists so far,
# plain and under ASan + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
extra=()
# Stricter under CI than on a laptop.
[ "${CI:-}" = "true" ] && extra+=(-DVORLIX_WERROR=ON)

for preset in linux linux-asan; do
  echo "== $preset"
  cmake --preset "$preset" "${extra[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
