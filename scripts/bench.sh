#!/usr/bin/env bash
# The speed figures: each of ours beside its peer's, measured in the same run,
# and the ratio. Builds the bench preset (optimised) first. Not part of the
# tests: figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# In-process figures; the host's own lines are not part of the report.
build/bench/bench/vorlix_bench --benchmark_out="$work/bench.json" --benchmark_out_format=json \
  "$@" >/dev/null 2>&1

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

measure() {  # prints "seconds kilobytes" of the command
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  cat "$work/time"
}
read -r ours_s ours_kb < <(measure build/bench/tools/vorlix-package list "$work/source.dll")
read -r cat_s cat_kb < <(measure cat "$work/source.dll")
file_kb=$(( $(stat -c %s "$work/source.dll") / 1024 ))

python3 - "$work/bench.json" "$ours_s" "$cat_s" "$ours_kb" "$file_kb" <<'PY'
import json, sys
data = {b["name"].split("/real_time")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
rows = []
def row(what, ours, peer, unit, peer_name):
    rows.append((what, "%.3f %s" % (ours, unit), "%.3f %s" % (peer, unit), peer_name, ours / peer if peer else float("nan")))
load = data.get("BM_PackageLoad/10000/20000")
read = data.get("BM_PlainRead/10000/20000")
fresh = data.get("BM_ReadIntoFreshMemory/10000/20000")
if load and read:
    row("package load, 10000 entries, 200 MB", load["real_time"], read["real_time"], "ms", "plain read")
if load and fresh:
    row("package load, 10000 entries, 200 MB", load["real_time"], fresh["real_time"], "ms", "read into new RAM")
ours_s, cat_s, ours_kb, file_kb = map(float, sys.argv[2:6])
row("package list (whole process)", ours_s, cat_s, "s", "cat > /dev/null")
row("package list peak memory", ours_kb / 1024, file_kb / 1024, "MB", "file size")
for n in (10, 1000, 10000):
    b = data.get("BM_RequestHookLookup/%d" % n)
    if b:
        row("request hook lookup, %d entries" % n, b["real_time"], 1000.0, "ns", "goal 1 us")
b = data.get("BM_PackageKeyLookup/10000")
if b:
    row("  of which key and index lookup", b["real_time"], 1000.0, "ns", "goal 1 us")
print("%-40s %16s %16s  %-16s %s" % ("figure", "ours", "peer", "peer is", "ratio"))
for r in rows:
    print("%-40s %16s %16s  %-16s %.2f" % r)
PY
