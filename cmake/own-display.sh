#!/usr/bin/env bash
# Runs a test program on an X server of its own, as the tests' emulator:
#   own-display.sh PROGRAM ARGS...
# Tests that press keys in their windows and look at the screen need the
# display's focus to themselves; each on its own display, they run side by
# side instead of one after another. The server is ended with the program.
set -uo pipefail

work=$(mktemp -d)
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
# The server writes its display's number once it takes connections; an
# empty read means it ended first.
read -r number <"$work/display"
if [ -z "${number:-}" ]; then
  echo "own-display.sh: no X server:" >&2
  cat "$work/xvfb.log" >&2
  rm -rf "$work"
  exit 1
fi
export DISPLAY=":$number"
"$@"
status=$?
# A server that misses its TERM (seen once in 19 minutes of waiting) must
# not hold the test, and ctest's output pipe it shares, for good.
kill "$server" 2>/dev/null
for _ in $(seq 50); do
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
kill -KILL "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit "$status"
