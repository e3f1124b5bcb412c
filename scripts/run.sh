#!/usr/bin/env bash
# The run command: set-up and build, lay out the program folder, then start
# the program in it: in a window, or with no display under Xvfb, leaving a
# screenshot behind.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)"
program=build/linux/program
cmake --install build/linux --prefix "$program" >/dev/null

if [ ! -f "$program/source.dll" ]; then
  cat <<MSG
Built and laid out in $program: vorlix, the web engine webview.so and its
extension. Still missing: the page application's package source.dll (pack
one with build/linux/tools/vorlix-package pack DIR $program/source.dll,
DIR holding tools.html and its files).
MSG
  exit 0
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$program/vorlix"
fi

# No display: start it on a virtual one, photograph the screen once the page
# has had time to draw, then end it (it would otherwise wait for a user).
shot="$PWD/build/linux/screenshot.png"
rm -f "$shot"
xvfb-run -a -s "-screen 0 1200x700x24" bash -c '
  "$1/vorlix" &
  pid=$!
  sleep 6
  import -window root "$2" || true
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' run "$PWD/$program" "$shot"
if [ -f "$shot" ]; then
  echo "No display: ran the program under Xvfb; screenshot saved to $shot"
else
  echo "No display: ran the program under Xvfb, but no screenshot could be taken" >&2
  exit 1
fi
