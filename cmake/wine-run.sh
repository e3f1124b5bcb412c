#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, as the build's emulator:
#   wine-run.sh [--prefix=DIR] PROGRAM.exe ARGS...
# ANSI code page 936 through the zh_CN.GBK locale, Wine's own messages off,
# and a 32-bit Wine prefix that is made on first use (VORLIX_WINEPREFIX, else
# --prefix, else one per user in the temporary folder).
set -euo pipefail

prefix=${VORLIX_WINEPREFIX:-}
if [[ ${1:-} == --prefix=* ]]; then
  [ -n "$prefix" ] || prefix=${1#--prefix=}
  shift
fi
[ -n "$prefix" ] || prefix=${TMPDIR:-/tmp}/vorlix-wineprefix-$(id -u)

export WINEPREFIX=$prefix WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export LANG=zh_CN.GBK LC_ALL=zh_CN.GBK

if [ ! -f "$prefix/.vorlix-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  # Parallel test runs wait for the one that makes the prefix.
  exec 8>"$prefix.lock"
  flock 8
  if [ ! -f "$prefix/.vorlix-ready" ]; then
    rm -rf "$prefix"
    # No Mono or Gecko installer during the set-up: nothing here needs them.
    if ! WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >"$prefix.log" 2>&1 || ! wineserver -w; then
      cat "$prefix.log" >&2
      echo "wine-run.sh: cannot make the Wine prefix $prefix" >&2
      exit 125
    fi
    touch "$prefix/.vorlix-ready"
  fi
  exec 8>&-
fi

exec wine "$@"
