#!/usr/bin/env bash
# The long soak: the built program through 100,000 calls of a page's mix
# (default; the first argument sets it), its resident memory after the
# warm-up against the end, then the shorter run under valgrind and, in the
# sanitizers' build, under LeakSanitizer (10,000 calls; the second argument).
# Then power cuts at 5,000 points of a longer run of writes, and 20 kills
# (the third argument sets the cuts). The tests run shorter versions of all.
set -euo pipefail
cd "$(dirname "$0")/.."

calls=${1:-100000}
leak_calls=${2:-10000}
cuts=${3:-5000}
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

power_cuts() {
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target power_cut_tests -j "$jobs" >/dev/null
  echo "== linux: power cuts and kills"
  env VORLIX_POWERCUT_CUTS="$cuts" "${display[@]}" build/linux/tests/powercut/power_cut_tests \
    --gtest_filter='PowerCut.*:Kills.*'
}

soak linux ResidentMemoryStaysFlatOverTheCalls VORLIX_SOAK_CALLS="$calls"
soak linux LeakCheckerFindsNothingOnAShorterRun VORLIX_SOAK_LEAK_CALLS="$leak_calls"
soak linux-asan LeakCheckerFindsNothingOnAShorterRun VORLIX_SOAK_LEAK_CALLS="$leak_calls"
power_cuts
