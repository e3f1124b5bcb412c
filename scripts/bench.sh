#!/usr/bin/env bash
# The speed figures: each of ours beside its peer's, measured in the same run,
# and the ratio. Builds the bench preset (optimised) first. Not part of the
# tests: figures depend on the machine. Extra arguments go to the benchmark
# program (e.g. --benchmark_filter=BM_ExportCsv).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench=build/bench/bench/vorlix_bench
# The practice histories take a while to fill: kept between runs.
export VORLIX_BENCH_DATA="$PWD/build/bench/bench-data"

# The start opens the program's window: without a display, under Xvfb.
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1600x1200x24")

# In-process figures; the host's own lines are not part of the report.
"${display[@]}" "$bench" --benchmark_out="$work/bench.json" --benchmark_out_format=json \
  "$@" >/dev/null 2>&1

measure() {  # prints "seconds kilobytes" of the command
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
  cat "$work/time"
}

# Whole-process figures: the package tool reads a package exactly as the
# program does; 10,000 files of 20,000 bytes, about 200 MB.
python3 - "$work/files" <<'PY'
import os, sys
root = sys.argv[1]
body = b"x" * 20000
for i in range(10000):
    d = os.path.join(root, "js", str(i // 1000))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "file%d.js" % i), "wb") as f:
        f.write(body)
PY
build/bench/tools/vorlix-package pack "$work/files" "$work/source.dll" >/dev/null
rm -rf "$work/files"
cat "$work/source.dll" >/dev/null  # warm the page cache for both
read -r ours_s ours_kb < <(measure build/bench/tools/vorlix-package list "$work/source.dll")
read -r cat_s cat_kb < <(measure cat "$work/source.dll")
file_kb=$(( $(stat -c %s "$work/source.dll") / 1024 ))
rm -f "$work/source.dll"

# Peak memory of a whole export at both sizes, on the datasets the
# benchmarks made: flat when the export streams.
export_kb=()
for rows in 100000 1000000; do
  if [ -e "$VORLIX_BENCH_DATA/records-$rows" ]; then
    read -r _ kb < <(measure "$bench" export-csv "$rows" "$work/export.csv")
    export_kb+=("$kb")
  else
    export_kb+=(0)
  fi
  rm -f "$work/export.csv"
done

{
  python3 scripts/bench_report.py "$work/bench.json" "$ours_s" "$cat_s" "$ours_kb" "$file_kb" "${export_kb[@]}"

  # The teacher's ranking of 40 result files in the page's model, under Node
  # (the goal: under 200 ms each).
  node bench/ranking_bench.js 40 | python3 -c '
import json, sys
r = json.load(sys.stdin)
for kind, name in (("timed", "a ten-minute timed test"), ("flip", "voucher flipping")):
    print("ranking %d result files of %s (%d KB): %.1f ms (goal: under 200 ms)"
          % (r["sitters"], name, r[kind + "_bytes"] // 1024, r[kind + "_ms"]))'
} | tee "$work/report.txt"

# The figures' one place: docs/figures.md, below its marker, with the day
# and the machine they were measured on.
python3 - "$work/report.txt" "$(nproc)" "$(uname -m)" <<'EOF'
import datetime, sys
report, cores, machine = open(sys.argv[1]).read().rstrip("\n"), sys.argv[2], sys.argv[3]
path = "docs/figures.md"
marker = "<!-- scripts/bench.sh writes below this line -->\n"
text = open(path).read()
head = text[: text.index(marker) + len(marker)] if marker in text else text.rstrip("\n") + "\n\n" + marker
open(path, "w").write(head + "## The last run of `scripts/bench.sh`\n\n%s, %s cores (%s):\n\n```\n%s\n```\n"
                      % (datetime.date.today().isoformat(), cores, machine, report))
EOF
