#!/usr/bin/env bash
# The test command: set-up, then both targets built and tested. The Windows
# program is cross-built first, so that the Linux build's end-to-end tests
# can also run it under Wine; then Linux plain and under ASan + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/setup-win32.sh
deps=$(bash scripts/win32-deps.sh)

jobs=$(nproc)
extra=()
# Stricter under CI than on a laptop.
[ "${CI:-}" = "true" ] && extra+=(-DVORLIX_WERROR=ON)

# Window tests need an X display: without one, the tests run under Xvfb.
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1600x1200x24")

run() {
  local preset=$1
  shift
  echo "== $preset"
  cmake --preset "$preset" "${extra[@]}" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  "${display[@]}" ctest --preset "$preset" -j "$jobs"
}

run win32 -DVORLIX_WIN32_DEPS="$deps"
run linux -DVORLIX_WIN32_BUILD_DIR="$PWD/build/win32"
run linux-asan
# The fuzz targets' short runs (clang, libFuzzer): a few seconds each.
run fuzz
