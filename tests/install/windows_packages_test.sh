#!/usr/bin/env bash
# The Windows archive and installer as their users meet them: the zip's
# program folder, and the installer run silently under Wine in a prefix of
# the test's own, then its uninstaller.
#   windows_packages_test.sh CASE BUILD_DIR VERSION WINE_RUN [NOTICES_TOOL MAP]
set -euo pipefail

case_name=$1
build=$2
version=$3
wine_run=$4
notices_tool=${5:-}
link_map=${6:-}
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
  for name in vorlix.exe source.dll help.html help.en.html readme.txt LICENSE.txt third-party-notices.txt Uninstall.exe; do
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
  expected=$(printf "vorlix-$version-win32/%s\n" LICENSE.txt help.en.html help.html readme.txt source.dll \
    third-party-notices.txt vorlix.exe | sort)
  [ "$listing" = "$expected" ] || fail "the zip holds: $listing"
  unzip -q "$zip" -d "$work"
  folder=$work/vorlix-$version-win32
  readme=$folder/readme.txt
  # Both languages say where the engine goes.
  grep -q '请把它放进本文件夹' "$readme" || fail "the read-me says nothing in Chinese about webview.dll"
  grep -q 'put it into this folder, beside vorlix.exe' "$readme" || fail "the read-me says nothing in English about webview.dll"
  grep -q "$version" "$readme" || fail "the read-me lacks the version"
  grep -q 'LICENSE.txt' "$readme" || fail "the read-me does not name the licence"
  grep -q '^MIT License$' "$folder/LICENSE.txt" && grep -q 'Copyright (c) .* the vorlix developers' "$folder/LICENSE.txt" ||
    fail "LICENSE.txt is not the MIT licence of the vorlix developers"
  cmp -s "$folder/third-party-notices.txt" "$build/packaging/third-party-notices.txt" ||
    fail "the zip's notices are not the build's"
  ;;
notices)
  # Every library the link map shows linked into vorlix.exe has its notice in
  # the zip (the installer installs the same file), and the licence texts
  # its copyright file refers to are there too: Windows has no Debian
  # licence folder.
  unzip -q "$zip" -d "$work"
  notices=$work/vorlix-$version-win32/third-party-notices.txt
  python3 "$notices_tool" check --notices "$notices" --map "$link_map" --build-dir "$build" ||
    fail "a statically linked library has no notice"
  for library in sqlcipher openssl libjsoncpp mingw-w64-i686-dev; do
    grep -q "^[0-9]*\. $library " "$notices" || fail "no notice for $library"
  done
  grep -q '^GPL-3$' "$notices" || fail "the GPL-3 text the compiler runtime's notice refers to is not there"
  ;;
hardening)
  # The PE headers ask for ASLR (with the relocations it needs) and
  # no-execute data; the program and the libraries linked into it call the
  # stack protector and the fortified functions.
  unzip -q "$zip" -d "$work"
  headers=$(i686-w64-mingw32-objdump -p "$work/vorlix-$version-win32/vorlix.exe")
  for bit in DYNAMIC_BASE NX_COMPAT; do
    grep -qw "$bit" <<<"$headers" || fail "vorlix.exe lacks $bit: $(grep -A4 DllCharacteristics <<<"$headers")"
  done
  grep -q '^Entry 5 [0-9a-f]* [0-9a-f]*[1-9a-f][0-9a-f]* Base Relocation Directory' <<<"$headers" ||
    fail "vorlix.exe has no relocations for ASLR"
  symbols=$(i686-w64-mingw32-nm "$build/app/vorlix.exe")
  for symbol in ___stack_chk_fail ___stack_chk_guard ___memcpy_chk; do
    grep -q " $symbol$" <<<"$symbols" || fail "vorlix.exe holds no $symbol"
  done
  ;;
installer)
  # The manifest asks for administrator rights, as the program's does.
  grep -aq 'level="requireAdministrator"' "$setup" || fail "the installer does not ask for administrator rights"

  echo "== silent install into the default folder"
  wine_in_prefix "$setup" /S || fail "the installer failed"
  settle
  default="$prefix/drive_c/Program Files/Vorlix"
  expect_installed "$default" 'C:\Program Files\Vorlix'

  echo "== the installed program records its folder and makes userdata.db"
  # Without an engine it stops at its box, after both.
  wine_in_prefix "$default/vorlix.exe" &
  program=$!
  box=$(wine_in_prefix "$build/tests/support/win32_boxes/boxreader.exe" --exe vorlix.exe --timeout 60) ||
    fail "no box from the installed program"
  wait "$program" || true
  grep -q 'webview.dll' <<<"$box" || fail "unexpected box: $box"
  program_key='HKLM\Software\Vorlix\vorlix3'
  wine_in_prefix reg query "$program_key" /v path 2>/dev/null | tr -d '\r' | grep -q 'C:\\Program Files\\Vorlix$' ||
    fail "the program recorded no folder: $(wine_in_prefix reg query "$program_key" 2>&1)"
  [ -f "$default/userdata.db" ] || fail "the program made no userdata.db"

  echo "== silent uninstall keeps the user's database and engine, and removes the program's registry value"
  database=$(sha256sum <"$default/userdata.db")
  echo "the user's engine" >"$default/webview.dll"
  wine_in_prefix "$default/Uninstall.exe" /S || fail "the uninstaller failed"
  settle
  left=$(cd "$default" && ls -A | sort | tr '\n' ' ')
  [ "$left" = "userdata.db webview.dll " ] || fail "left after uninstalling: $left"
  [ "$(sha256sum <"$default/userdata.db")" = "$database" ] || fail "userdata.db changed"
  ! wine_in_prefix reg query "$program_key" >/dev/null 2>&1 || fail "the program's registry key stayed"
  ! wine_in_prefix reg query 'HKLM\Software\Vorlix' >/dev/null 2>&1 || fail "the vendor's registry key stayed, empty"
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
