"""The table scripts/bench.sh prints: each figure of ours beside its peer's
from the same run, the ratio, and the goal where there is one.

Arguments: the benchmark program's JSON report, then the whole-process
figures bench.sh measured: package list seconds, cat seconds, package list
peak KB, package file KB, exportCsv peak KB at 100,000 and 1,000,000 rows.
"""
import json
import sys


def load(path):
    """Benchmarks by name (of repeated ones the median), and each repeated
    one's repetitions."""
    found = {}
    failed = {}
    repeated = {}
    for b in json.load(open(path))["benchmarks"]:
        name = b["run_name"].split("/iterations:")[0].split("/real_time")[0].split("/manual_time")[0]
        if b.get("error_occurred"):
            failed[name] = b.get("error_message", "failed")
        elif b.get("run_type") == "iteration" and b.get("repetitions", 1) <= 1:
            found[name] = b
        elif b.get("run_type") == "iteration":
            repeated.setdefault(name, []).append(b)
        elif b.get("aggregate_name") == "median":
            found[name] = b
    return found, failed, repeated


def median(values):
    values = sorted(values)
    n = len(values)
    return (values[n // 2] + values[(n - 1) // 2]) / 2 if n else float("nan")


class Table:
    def __init__(self):
        self.rows = []

    def row(self, what, ours, peer, unit, peer_is, goal=None):
        """goal: (text, met) where met takes the ratio."""
        ratio = ours / peer if peer else float("nan")
        verdict = ""
        if goal:
            verdict = "%s %s" % (goal[0], "met" if goal[1](ratio) else "MISSED")
        self.rows.append((what, "%.3f %s" % (ours, unit), "%.3f %s" % (peer, unit), peer_is,
                          "%.2f" % ratio, verdict))

    def repeated_row(self, what, runs, key, unit, peer_is, goal=None):
        """The median over repetitions of ours, the peer's and their ratio in
        each, the ratios' spread, and the goal met by the median and by
        every repetition, or only by the median."""
        ours = [r["ours_" + key] for r in runs]
        peer = [r["peer_" + key] for r in runs]
        ratios = [o / p if p else float("nan") for o, p in zip(ours, peer)]
        ratio = median(ratios)
        verdict = ""
        if goal:
            if all(goal[1](r) for r in ratios):
                verdict = "%s met (every run)" % goal[0]
            else:
                verdict = "%s %s" % (goal[0], "met by the median" if goal[1](ratio) else "MISSED")
        self.rows.append((what, "%.3f %s" % (median(ours), unit), "%.3f %s" % (median(peer), unit), peer_is,
                          "%.2f (%.2f-%.2f)" % (ratio, min(ratios), max(ratios)), verdict))

    def note(self, what, text):
        self.rows.append((what, text, "", "", "", ""))

    def print(self):
        print("%-44s %15s %15s  %-22s %16s  %s" % ("figure", "ours", "peer", "peer is", "ratio (spread)", "goal"))
        for r in self.rows:
            print("%-44s %15s %15s  %-22s %16s  %s" % r)


def main():
    data, failed, repeated = load(sys.argv[1])
    ours_s, cat_s, ours_kb, file_kb, export_small_kb, export_large_kb = map(float, sys.argv[2:8])
    t = Table()

    def bench(name, what):
        b = data.get(name)
        if b is None and name in failed:
            t.note(what, "failed: " + failed[name][:60])
        return b

    load_b = bench("BM_PackageLoad/10000/20000", "package load")
    read_b = bench("BM_PlainRead/10000/20000", "plain read")
    fresh_b = bench("BM_ReadIntoFreshMemory/10000/20000", "read into new RAM")
    if load_b and read_b:
        t.row("package load, 10000 entries, 200 MB", load_b["real_time"], read_b["real_time"], "ms", "plain read",
              ("<=1.30", lambda r: r <= 1.3))
    if load_b and fresh_b:
        t.row("package load, 10000 entries, 200 MB", load_b["real_time"], fresh_b["real_time"], "ms",
              "read into new RAM")
    t.row("package list (whole process)", ours_s, cat_s, "s", "cat > /dev/null", ("<=1.30", lambda r: r <= 1.3))
    t.row("package list peak memory", ours_kb / 1024, file_kb / 1024, "MB", "file size",
          ("<=1.10", lambda r: r <= 1.1))

    for n in (10, 1000, 10000):
        b = bench("BM_RequestHookLookup/%d" % n, "request hook lookup")
        if b:
            t.row("request hook lookup, %d entries" % n, b["real_time"], 1000.0, "ns", "goal 1 us",
                  ("<1.00", lambda r: r < 1.0))
    b = bench("BM_PackageKeyLookup/10000", "key and index lookup")
    if b:
        t.row("  of which key and index lookup", b["real_time"], 1000.0, "ns", "goal 1 us",
              ("<1.00", lambda r: r < 1.0))
    small = bench("BM_RequestHookBody/16", "request body")
    large = bench("BM_RequestHookBody/1048576", "request body")
    if small and large:
        t.row("request hook, 1 MB body: bytes allocated", large["allocated_per_lookup"],
              small["allocated_per_lookup"], "B", "same with 16 B body", ("no copy: =1.00", lambda r: r <= 1.0))
        t.row("  body handed is the entry's own bytes", large["own_bytes_share"], 1.0, "", "every lookup",
              ("=1.00", lambda r: r == 1.0))

    for rows in (100000, 1000000):
        b = bench("BM_ExportCsv/%d" % rows, "exportCsv")
        if b:
            t.row("exportCsv, %d rows" % rows, b["real_time"], b["peer_ms"], "ms", "sqlcipher .mode csv",
                  ("<=1.20", lambda r: r <= 1.2))
    if export_small_kb and export_large_kb:
        t.row("exportCsv peak memory, 100000 rows", export_small_kb / 1024, export_small_kb / 1024, "MB",
              "(itself)")
        t.row("exportCsv peak memory, 1000000 rows", export_large_kb / 1024, export_small_kb / 1024, "MB",
              "peak at 100000 rows", ("flat: <=1.10", lambda r: r <= 1.1))

    # Selects beside the same select in the sqlcipher shell, or without the index.
    for name, label, what, peer_is, goal in (
            ("BM_TableQuery/10000", "jsTableQuery", "jsTableQuery, 10000 rows as JSON", "sqlcipher select",
             ("<=1.50", lambda r: r <= 1.5)),
            ("BM_NumErrCount/1000000", "getNumErrCount", "getNumErrCount, 1000000 rows", "sqlcipher select",
             ("<=1.50", lambda r: r <= 1.5)),
            ("BM_RecentKeySelect/100000", "recent per-key select", "per-key select, 100000 runs",
             "30-day select, no index", ("<=1.00", lambda r: r <= 1.0)),
            ("BM_ThirtyDaySelect/100000", "30-day select", "30-day progress select, 100000 runs", "same, no index",
             None)):
        b = bench(name, label)
        if b:
            t.row(what, b["real_time"], b["peer_ms"], "ms", peer_is, goal)
    b = bench("BM_HistoryView/100000", "history view")
    if b:
        t.row("history view (all its calls), 100000 runs", b["real_time"], 100.0, "ms", "goal 100 ms",
              ("<1.00", lambda r: r < 1.0))
        t.row("  the same without the indexes", b["peer_ms"], 100.0, "ms", "goal 100 ms")

    b = bench("BM_RunSave/100000", "saving a run")
    if b:
        t.row("saving a run with its 22 key rows, 100000 runs", b["real_time"], b["peer_ms"], "ms",
              "the calls one by one, as before")
        t.row("  the same against one jsTableInsert", b["real_time"], b["insert_ms"], "ms", "goal 1.5 x",
              ("<=1.50", lambda r: r <= 1.5))
    for name, what in (("BM_ProgramStart/1", "start, first (makes userdata.db)"),
                       ("BM_ProgramStart/0", "start, userdata.db there")):
        b = bench(name, what)
        if b:
            key = b["peer_ms"]
            t.row(what, b["real_time"], key, "ms", "key derivation")
            t.row("  start minus key derivation", b["real_time"] - key, 50.0, "ms", "goal 50 ms",
                  ("<=1.00", lambda r: r <= 1.0))
            if "gtk_ms" in b:
                gtk = b["gtk_ms"]
                t.row("  of which GTK's own start", gtk, b["real_time"] - key, "ms", "start minus key")
                t.row("  start minus key and GTK's start", b["real_time"] - key - gtk, 50.0, "ms", "the 50 ms allowance")

    runs = repeated.get("BM_WebkitStart/7")
    if "BM_WebkitStart/7" in failed:
        t.note("WebKit start and memory", "failed: " + failed["BM_WebkitStart/7"][:60])
    elif runs:
        peer = "bare WebKitGTK view"
        what = "WebKit start (%d runs of 7 pairs), to first script" % len(runs)
        t.repeated_row(what, runs, "script_ms", "ms", peer, ("<=0.85", lambda r: r <= 0.85))
        t.repeated_row("  to DOMContentLoaded", runs, "dcl_ms", "ms", peer)
        t.repeated_row("  to the page's frame on the X screen", runs, "frame_ms", "ms", peer,
                       ("<=0.80", lambda r: r <= 0.80))
        t.repeated_row("  to its first animation frame after load", runs, "load_ms", "ms", peer)
        t.repeated_row("  its navigation's start to its first script", runs, "serving_ms", "ms", peer,
                       ("<=0.50", lambda r: r <= 0.5))
        t.repeated_row("WebKit memory, PSS of all processes at 3 s", runs, "pss_mib", "MiB", peer,
                       ("<=0.62", lambda r: r <= 0.62))
        for kind in ("host", "web", "network"):
            t.repeated_row("  of which the %s process%s" % (kind, "es" if kind == "web" else ""), runs,
                           "%s_mib" % kind, "MiB", "the peer's",
                           ("<=1.00", lambda r: r <= 1.0) if kind == "host" else None)
    b = bench("BM_WebkitCall", "WebKit call round trip")
    if b:
        t.row("WebKit call round trip, jsSetJson in a page", b["call_us"], 10.0, "us", "goal 10 us",
              ("<=1.00", lambda r: r <= 1.0))
    t.print()


if __name__ == "__main__":
    main()
