#!/usr/bin/env python3
"""The Windows build's export, under Wine with the calls into KERNEL32
traced: each temporary file it writes is flushed (FlushFileBuffers) before
MoveFileExW puts it over the target, and the move asks for
MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH. A power cut cannot be
made under Wine, so this holds the calls that make the export durable on
Windows; the Linux build's power-cut tests hold the same order there.

    windows_write_through_test.py WINE_RUN PREFIX SCRIPT_FUNCTION_TESTS_EXE
"""
import os
import re
import subprocess
import sys

TRACED = "KERNEL32.CreateFileW;KERNEL32.FlushFileBuffers;KERNEL32.MoveFileExW"
# Over an existing export and where none was.
CASES = "ExportTest.SecondExportReplacesTheFirst:ExportTest.EmptyHistoryIsTheHeaderAlone"
MOVEFILE_REPLACE_EXISTING = 0x1
MOVEFILE_WRITE_THROUGH = 0x8
GENERIC_WRITE = 0x40000000

wine_run, prefix, tests = sys.argv[1:4]
run = [wine_run, "--prefix=" + prefix]
# Only these calls are traced: the whole relay trace is a hundred times longer.
subprocess.run(run + ["reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/t", "REG_SZ", "/d",
                      TRACED, "/f"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
done = subprocess.run(run + [tests, "--gtest_filter=" + CASES], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                      env=dict(os.environ, WINEDEBUG="+relay"), timeout=300)
if done.returncode != 0:
    sys.exit("the export tests failed under Wine:\n" + done.stdout.decode(errors="replace"))

temporary = re.compile(r'\.~[0-9a-f]{8}\.tmp$')
opening = {}   # thread -> (name, access) of its CreateFileW call
handles = {}   # handle -> temporary file written through it
flushed = set()
moves = []
for raw in done.stderr.decode("utf-8", errors="replace").splitlines():
    m = re.match(r'([0-9a-f]{4}):Call KERNEL32\.CreateFileW\([0-9a-f]+ L"(.*?)",([0-9a-f]+),', raw)
    if m:
        opening[m.group(1)] = (m.group(2), int(m.group(3), 16))
        continue
    m = re.match(r'([0-9a-f]{4}):Ret  KERNEL32\.CreateFileW\(\) retval=([0-9a-f]+)', raw)
    if m and m.group(1) in opening:
        name, access = opening.pop(m.group(1))
        if temporary.search(name) and access & GENERIC_WRITE:
            handles[m.group(2)] = name
        continue
    m = re.match(r'[0-9a-f]{4}:Call KERNEL32\.FlushFileBuffers\(([0-9a-f]+)\)', raw)
    if m and m.group(1) in handles:
        flushed.add(handles[m.group(1)])
        continue
    m = re.match(r'[0-9a-f]{4}:Call KERNEL32\.MoveFileExW\([0-9a-f]+ L"(.*?)",[0-9a-f]+ L"(.*?)",([0-9a-f]+)\)', raw)
    if m:
        moves.append((m.group(1), m.group(2), int(m.group(3), 16)))

faults = []
if len(moves) < 2:
    faults.append("expected a move per export, saw %d" % len(moves))
for source, target, flags in moves:
    wanted = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
    if flags & wanted != wanted:
        faults.append("%s -> %s moved with flags %#x" % (source, target, flags))
    if source not in flushed:
        faults.append("%s moved over %s without FlushFileBuffers first" % (source, target))
print("%d exports: %d temporary files flushed, %d moves with write-through" %
      (len(moves), len(flushed), sum(1 for m in moves if m[2] & MOVEFILE_WRITE_THROUGH)))
if faults:
    sys.exit("\n".join(faults))
