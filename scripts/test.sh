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

# Window tests need an X display: without one, the tests run under Xvfb.
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1600x1200x24")

for preset in linux linux-asan; do
  echo "== $preset"
  cmake --preset "$preset" "${extra[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  "${display[@]}" ctest --preset "$preset" -j "$jobs"
done
