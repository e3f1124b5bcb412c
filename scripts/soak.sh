#!/usr/bin/env bash
# The long soak: the built program through 100,000 calls of a page's mix
# (default; the first argument sets it), its resident memory after the
# warm-up against the end, then the shorter run under valgrind and, in the
# sanitizers' build, under LeakSanitizer (10,000 calls; the second argument).
# The tests run shorter versions of both.
set -euo pipefail
cd "$(dirname "$0")/.."

calls=${1:-100000}
leak_calls=${2:-10000}
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

bash scripts/setup.sh

display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1600x1200x24")

soak() {  # preset, test, then the environment
  local preset=$1 test=$2
  shift 2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target soak_tests -j "$jobs" >/dev/null
  echo "== $preset: $test"
  env "$@" "${display[@]}" "build/$preset/tests/soak/soak_tests" --gtest_filter="Soak.$test"
}

soak linux ResidentMemoryStaysFlatOverTheCalls VORLIX_SOAK_CALLS="$calls"
soak linux LeakCheckerFindsNothingOnAShorterRun VORLIX_SOAK_LEAK_CALLS="$leak_calls"
soak linux-asan LeakCheckerFindsNothingOnAShorterRun VORLIX_SOAK_LEAK_CALLS="$leak_calls"
