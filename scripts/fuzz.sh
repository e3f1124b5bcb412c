#!/usr/bin/env bash
# The longer fuzz run: builds the fuzz preset and runs every target for the
# given seconds each (default 300), one after the other. New inputs collect in
# build/fuzz/fuzz/corpus/<target>; a crash leaves its input in
# build/fuzz/fuzz/artifacts/ — copy it to fuzz/regressions/<target>/ once
# fixed, so the short test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

out=$PWD/build/fuzz/fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in fuzz_package fuzz_request_hook fuzz_json_table fuzz_table_functions; do
  echo "== $target (${seconds}s)"
  dirs=("$out/corpus/$target")
  mkdir -p "${dirs[0]}" "$out/artifacts"
  for d in corpus regressions; do
    [ -d "fuzz/$d/$target" ] && dirs+=("$PWD/fuzz/$d/$target")
  done
  # The host's own lines go to standard error too; keep only the fuzzer's.
  status=0
  (cd "$out" && "./$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$target-" "${dirs[@]}" 2>&1) >"$out/$target.log" || status=$?
  grep -E '^(#[0-9]+[[:space:]]+DONE|==[0-9]+==|SUMMARY|stat::|fuzz check|Test unit written|artifact_prefix)' \
    "$out/$target.log" | tail -n 25 || true
  [ "$status" -eq 0 ] || failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]} (logs in $out)"
  exit 1
fi
echo "No findings."
