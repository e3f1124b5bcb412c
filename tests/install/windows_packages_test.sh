#!/usr/bin/env bash
# The Windows archive and installer as their users meet them: the zip's
# program folder, and the installer run silently under Wine in a prefix of
# the test's own, then its uninstaller.
#   windows_packages_test.sh CASE BUILD_DIR VERSION WINE_RUN
set -euo pipefail

case_name=$1
build=$2
version=$3
wine_run=$4
zip=$build/vorlix-$version-win32.zip
setup=$build/vorlix-$version-setup.exe

work=$(mktemp -d)
prefix=$work/prefix
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wine_in_prefix() { bash "$wine_run" --prefix="$prefix" "$@"; }
# Waits until every process of the prefix has ended: the uninstaller runs
# a copy of itself and returns at once.
settle() { WINEPREFIX=$prefix wineserver -w; }

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlix'
registry_value() {
  wine_in_prefix reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_SZ *//p"
}

# The installer's files in `dir` (a Unix path), the shortcut and the
# uninstall entry pointing at them.
expect_installed() {
  local dir=$1 windows_dir=$2 name
  for name in vorlix.exe source.dll help.html readme.txt Uninstall.exe; do
    [ -f "$dir/$name" ] || fail "no $name in $dir"
  done
  cmp -s "$dir/source.dll" "$build/webapp/source.dll" || fail "source.dll is not the build's package"
  local menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vorlix"
  [ -f "$menu/Vorlix.lnk" ] || fail "no Start-menu shortcut in $menu"
  [ "$(registry_value DisplayVersion)" = "$version" ] || fail "uninstall entry's version: $(registry_value DisplayVersion)"
  [ "$(registry_value UninstallString)" = "\"$windows_dir\\Uninstall.exe\"" ] ||
    fail "uninstall entry's command: $(registry_value UninstallString)"
}

case $case_name in
archive)
  listing=$(unzip -Z1 "$zip" | sort)
  expected=$(printf "vorlix-$version-win32/%s\n" help.html readme.txt source.dll vorlix.exe | sort)
  [ "$listing" = "$expected" ] || fail "the zip holds: $listing"
  unzip -q "$zip" -d "$work"
  readme=$work/vorlix-$version-win32/readme.txt
  # Both languages say where the engine goes.
  grep -q '请把它放进本文件夹' "$readme" || fail "the read-me says nothing in Chinese about webview.dll"
  grep -q 'put it into this folder, beside vorlix.exe' "$readme" || fail "the read-me says nothing in English about webview.dll"
  grep -q "$version" "$readme" || fail "the read-me lacks the version"
  ;;
installer)
  # The manifest asks for administrator rights, as the program's does.
  grep -aq 'level="requireAdministrator"' "$setup" || fail "the installer does not ask for administrator rights"

  echo "== silent install into the default folder"
  wine_in_prefix "$setup" /S || fail "the installer failed"
  settle
  default="$prefix/drive_c/Program Files/Vorlix"
  expect_installed "$default" 'C:\Program Files\Vorlix'

  echo "== silent uninstall keeps the user's database and engine"
  echo "the user's practice" >"$default/userdata.db"
  echo "the user's engine" >"$default/webview.dll"
  wine_in_prefix "$default/Uninstall.exe" /S || fail "the uninstaller failed"
  settle
  left=$(cd "$default" && ls -A | sort | tr '\n' ' ')
  [ "$left" = "userdata.db webview.dll " ] || fail "left after uninstalling: $left"
  grep -q "the user's practice" "$default/userdata.db" || fail "userdata.db changed"
  [ ! -e "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vorlix" ] || fail "the Start-menu folder stayed"
  ! wine_in_prefix reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry stayed"

  echo "== silent install into a folder given with /D="
  # /D= takes the rest of the command line, spaces and all, unquoted: cmd
  # passes it on as typed, where Wine would quote an argument with spaces.
  windows_setup=$(WINEPREFIX=$prefix winepath -w "$setup" 2>/dev/null)
  wine_in_prefix cmd /c "$windows_setup /S /D=C:\Practice Tools\Vorlix" || fail "the installer failed with /D="
  settle
  expect_installed "$prefix/drive_c/Practice Tools/Vorlix" 'C:\Practice Tools\Vorlix'
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
