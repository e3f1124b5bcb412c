#!/usr/bin/env bash
# The Debian package as its users meet it, never installed on this system:
# unpacked with dpkg-deb -x into a folder of the test's own, started from
# there under the tests' X display with a home folder of its own.
#   debian_package_test.sh CASE DEB [NOTICES_TOOL BUILD_DIR MAP...]
# Environment: VORLIX_DB_PASSPHRASE (to read the database the program made).
set -euo pipefail

case_name=$1
deb=$(realpath "$2")
notices_tool=${3:-}
build=${4:-}
link_maps=("${@:5}")
title=沃利克斯数字键练习工具

work=$(mktemp -d)
chmod 755 "$work"  # entered by the other user's run too
pids=()
runs=0
# On a failure every run's output is kept in the test's log before the
# folder goes: a failure under load is seen once and must be read then.
cleanup() {
  local status=$? pid out
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ]; then
    for out in "$work"/out-*; do
      [ -e "$out" ] || continue
      echo "---- $case_name: ${out##*/}" >&2
      cat "$out" >&2
    done
  fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Unpacks the package into a new folder and prints that folder.
unpack() {
  local root=$work/root-$1
  mkdir -p "$root"
  dpkg-deb -x "$deb" "$root"
  echo "$root"
}

# Runs a command with `root` read-only: root passes every permission test,
# so a read-only bind mount in a mount namespace of its own; anyone else
# gets the write permissions taken away.
run_read_only() {
  local root=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    unshare -m --propagation private bash -c '
      mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || exit 125
      shift
      exec "$@"' ro "$root" "$@"
  else
    chmod -R a-w "$root"
    "$@"
  fi
}

# Starts the unpacked program as the desktop entry does (its Exec command on
# PATH), with a clean environment: HOME and the XDG folders given as
# NAME=VALUE arguments. RUN_AS_UID, when set, is the user it runs as (from
# root). Waits for its window; its output goes to $work/out, a link to this
# run's own file.
start_program() {
  local root=$1
  shift
  local exec_line attempt i as_user=() authority=${XAUTHORITY:-}
  exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/vorlix.desktop")
  if [ -n "${RUN_AS_UID:-}" ]; then
    as_user=(setpriv --reuid="$RUN_AS_UID" --regid="$RUN_AS_UID" --clear-groups)
    if [ -n "$authority" ]; then
      # The display's key, in a file that user may read.
      authority=$work/xauthority-$RUN_AS_UID
      xauth -f "$XAUTHORITY" nextract - "$DISPLAY" | xauth -f "$authority" nmerge -
      chown "$RUN_AS_UID" "$authority"
    fi
  fi
  # A display under load refuses a connection now and then: that start, and
  # only that, is tried again.
  for attempt in 1 2 3; do
    local runtime=$work/runtime-$RANDOM
    mkdir -m 700 -p "$runtime"
    [ -z "${RUN_AS_UID:-}" ] || chown "$RUN_AS_UID" "$runtime"
    runs=$((runs + 1))
    ln -sfn "out-$runs" "$work/out"
    # A process group of its own (setsid, the same pid): the run ends when
    # WebKit's processes have gone too.
    setsid "${as_user[@]}" env -i PATH="$root/usr/bin:/usr/bin:/bin" DISPLAY="$DISPLAY" ${authority:+XAUTHORITY="$authority"} \
      LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime" "$@" $exec_line >"$work/out-$runs" 2>&1 &
    program=$!
    pids+=("$program")
    # Asked again and again: a search fails outright when some other window
    # on the display vanishes while it looks.
    for i in $(seq 120); do
      kill -0 "$program" 2>/dev/null || break
      window=$(xdotool search --all --onlyvisible --pid "$program" --name "$title" 2>/dev/null | head -1) &&
        [ -n "$window" ] && return 0
      sleep 0.5
    done
    wait "$program" 2>/dev/null || true
    grep -q "cannot open display" "$work/out" || break
  done
  cat "$work/out" >&2
  fail "no window titled $title"
}

# Ends the program and waits until its WebKit processes have gone as well:
# the next run, or the cleanup, must not meet one still writing.
stop_program() {
  local i
  kill -TERM "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  for i in $(seq 100); do
    kill -0 -- "-$program" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "processes of the program still there after 10 s: $(pgrep -g "$program" -a)" >&2
  kill -KILL -- "-$program" 2>/dev/null || true
}

# Waits until the file exists (the program makes it during its start).
wait_for_file() {
  local i
  for i in $(seq 60); do
    [ -e "$1" ] && return 0
    sleep 0.5
  done
  return 1
}

# The file is a database the program's passphrase opens, with its tables.
expect_user_database() {
  [ -f "$1" ] || fail "no $1"
  local tables key=${VORLIX_DB_PASSPHRASE//\'/\'\'}  # a quote in an SQL text is written twice
  tables=$(sqlcipher "$1" "PRAGMA key='$key';" \
    "select group_concat(name) from (select name from sqlite_master where type='table' and name in ('configs','records') order by name);" 2>&1 | tail -1)
  [ "$tables" = "configs,records" ] || fail "$1 holds no user database: $tables"
}

case $case_name in
contents)
  listing=$(dpkg-deb -c "$deb" | awk '{print $6 ($7 == "->" ? " -> " $8 : "")}')
  for path in ./usr/lib/vorlix/vorlix ./usr/lib/vorlix/webview.so \
    ./usr/lib/vorlix/webview-extension/webview-extension.so ./usr/lib/vorlix/source.dll \
    ./usr/lib/vorlix/help.html ./usr/lib/vorlix/help.en.html "./usr/bin/vorlix -> ../lib/vorlix/vorlix" \
    ./usr/share/applications/vorlix.desktop ./usr/share/icons/hicolor/48x48/apps/vorlix.png \
    ./usr/share/icons/hicolor/256x256/apps/vorlix.png ./usr/share/doc/vorlix/copyright \
    ./usr/share/doc/vorlix/changelog.gz ./usr/share/doc/vorlix/third-party-notices.txt \
    ./usr/share/metainfo/invalid.vorlix.vorlix.metainfo.xml ./usr/share/man/man1/vorlix.1.gz \
    ./usr/lib/vorlix/installed-by-package; do
    grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
  done
  ! grep -q userdata.db <<<"$listing" || fail "the package holds a userdata.db"
  ! grep -v '^\./usr/' <<<"$listing" | grep -q . || fail "files outside /usr: $(grep -v '^\./usr/' <<<"$listing")"
  depends=$(dpkg-deb -f "$deb" Depends)
  for dependency in libwebkit2gtk-4.1-0 libgtk-3-0 libsqlcipher0 libjsoncpp25 fonts-wqy-microhei; do
    grep -q "$dependency" <<<"$depends" || fail "Depends lacks $dependency: $depends"
  done
  # The file's name carries the package's own version and architecture.
  [ "$(basename "$deb")" = "vorlix_$(dpkg-deb -f "$deb" Version)_$(dpkg --print-architecture).deb" ] ||
    fail "file name $(basename "$deb") does not match its control fields"
  ;;
lintian)
  # Errors fail, and so do warnings but the one CPack's maintainer scripts
  # give (maintscript-calls-ldconfig: it adds the call for any shared object
  # below /usr/lib) and any hardening tag; the rest is shown.
  status=0
  report=$(lintian --fail-on error --display-info --pedantic "$deb" 2>&1) || status=$?
  grep -v 'running with root privileges' <<<"$report" || true
  [ "$status" -eq 0 ] || fail "lintian reports errors"
  ! grep '^W: ' <<<"$report" | grep -v ' maintscript-calls-ldconfig ' | grep . || fail "lintian warns"
  ! grep ' hardening-' <<<"$report" || fail "lintian finds binaries without hardening"
  ;;
copyright)
  # The licence in Debian's machine-readable format, naming each library
  # linked statically into the programs.
  root=$(unpack copyright)
  copyright=$root/usr/share/doc/vorlix/copyright
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
    fail "the copyright file is not in the machine-readable format"
  grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no MIT (Expat) licence"
  [ "$(grep -c '^License: Expat$' "$copyright")" = 2 ] || fail "no stanza with the Expat licence's text"
  grep -q '^ Permission is hereby granted, free of charge' "$copyright" || fail "the licence's text is missing"
  ! grep -qi 'all rights reserved' "$copyright" || fail "still all rights reserved"
  for section in $(sed -n 's/^[0-9]*\. \([^ ]*\) \([^ ]*\) (Debian.*/\1:\2/p' "$root/usr/share/doc/vorlix/third-party-notices.txt"); do
    grep -q "^ ${section%%:*} ${section#*:}: " "$copyright" || fail "the copyright file does not list ${section%%:*}"
  done
  ;;
notices)
  # Every library the link maps show linked statically into the programs
  # has its notice, its package's copyright file, in the package.
  root=$(unpack notices)
  notices=$root/usr/share/doc/vorlix/third-party-notices.txt
  maps=()
  for map in "${link_maps[@]}"; do maps+=(--map "$map"); done
  python3 "$notices_tool" check --notices "$notices" "${maps[@]}" --build-dir "$build" ||
    fail "a statically linked library has no notice"
  # The check itself: a library linked in as the linker reports it, with no
  # notice in the package, fails it, and so does a notice cut out.
  cp "${link_maps[0]}" "$work/extra.map"
  sed -i '0,/^Archive member included.*$/s//&\n\n\/usr\/lib\/x86_64-linux-gnu\/libgtest.a(gtest-all.cc.o)\n                              main.o (testing::Test::Run())/' "$work/extra.map"
  ! python3 "$notices_tool" check --notices "$notices" --map "$work/extra.map" --build-dir "$build" 2>"$work/check.out" ||
    fail "a library without a notice passed the check"
  grep -q 'libgtest.a (libgtest-dev).*no notice' "$work/check.out" || fail "the check did not name it: $(cat "$work/check.out")"
  awk '/^[0-9]+\. libgcc/ { cut = 1 } /^[0-9]+\. libc6/ { cut = 0 } !cut' "$notices" >"$work/cut.txt"
  ! python3 "$notices_tool" check --notices "$work/cut.txt" "${maps[@]}" --build-dir "$build" 2>/dev/null ||
    fail "notices without a section passed the check"
  ;;
metainfo)
  # AppStream's own validator passes the metadata with no error or warning;
  # it names the package's desktop entry, program and version.
  root=$(unpack metainfo)
  metainfo=$root/usr/share/metainfo/invalid.vorlix.vorlix.metainfo.xml
  status=0
  report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || status=$?
  echo "$report"
  [ "$status" -eq 0 ] || fail "appstreamcli refuses the metadata"
  ! grep -q '^[EW]: ' <<<"$report" || fail "appstreamcli has errors or warnings"
  desktop=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -f "$root/usr/share/applications/$desktop" ] || fail "no desktop entry $desktop"
  binary=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")
  [ -e "$root/usr/bin/$binary" ] || fail "no program /usr/bin/$binary"
  grep -q "<release version=\"$(dpkg-deb -f "$deb" Version)\" date=\"[0-9-]*\">" "$metainfo" ||
    fail "no release of the package's version"
  for tag in name summary; do
    grep -q "<$tag xml:lang=\"zh_CN\">" "$metainfo" || fail "no Chinese $tag"
  done
  grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "no content rating"
  ;;
hardening)
  # Debian's hardening-check passes the programs. Control-flow marks are
  # not asked for: the code is compiled with them, but Debian 12's crti.o
  # and crtn.o carry none, so the linker leaves them out of every file.
  root=$(unpack hardening)
  hardening-check --nocfprotection "$root/usr/lib/vorlix/vorlix" "$root/usr/lib/vorlix/webview.so" \
    "$root/usr/lib/vorlix/webview-extension/webview-extension.so" || fail "hardening-check refuses a program"
  ;;
window-icon)
  # The window names its icon, which GTK finds in the icon theme of the
  # system's data folders (here the unpacked package's first) and hands to
  # window lists as _NET_WM_ICON: the keypad icon, pixel for pixel.
  root=$(unpack icon)
  start_program "$root" HOME="$work/home" XDG_DATA_DIRS="$root/usr/share:/usr/share"
  xprop -len 16777216 -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$work/icon.txt"
  stop_program
  python3 - "$work/icon.txt" "$root/usr/share/icons/hicolor" <<'PY' || fail "the window shows no keypad icon"
import os, subprocess, sys
text = open(sys.argv[1]).read()
if "=" not in text:
    sys.exit("no _NET_WM_ICON: " + text.strip())
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
i, checked = 0, 0
while i + 2 <= len(values):
    w, h = values[i], values[i + 1]
    pixels = values[i + 2:i + 2 + w * h]
    if len(pixels) != w * h:
        sys.exit("a cut-short %dx%d icon" % (w, h))
    i += 2 + w * h
    png = os.path.join(sys.argv[2], "%dx%d" % (w, h), "apps", "vorlix.png")
    if not os.path.isfile(png):
        sys.exit("a %dx%d icon, which the package does not hold" % (w, h))
    rgba = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    argb = [rgba[j + 3] << 24 | rgba[j] << 16 | rgba[j + 1] << 8 | rgba[j + 2] for j in range(0, len(rgba), 4)]
    if pixels != argb:
        sys.exit("the %dx%d icon is not the package's keypad icon" % (w, h))
    checked += 1
if not checked:
    sys.exit("an empty _NET_WM_ICON")
PY
  ;;
desktop-entry)
  root=$(unpack entry)
  entry=$root/usr/share/applications/vorlix.desktop
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
  field() { sed -n "s/^$1=//p" "$entry"; }
  [ "$(field 'Name\[zh_CN\]')" = "$title" ] || fail "Chinese name: $(field 'Name\[zh_CN\]')"
  [ -n "$(field Name)" ] || fail "no English name"
  grep -qx 'Categories=.*Education;.*' "$entry" || fail "not in Education: $(field Categories)"
  command=$(field Exec)
  [ "$(readlink -f "$root/usr/bin/$command")" = "$root/usr/lib/vorlix/vorlix" ] || fail "Exec=$command does not start the program"
  for size in 48 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$(field Icon).png
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} icon at $icon"
  done
  ;;
installed)
  # Read-only, as installed: the database and the engine's folders go to
  # the user's XDG folders, nothing into the program folder.
  root=$(unpack installed)
  cases=(
    # label | environment | where the database must appear
    "no XDG variables|HOME=$work/home1|$work/home1/.local/share/vorlix"
    "XDG_DATA_HOME set|HOME=$work/home2 XDG_DATA_HOME=$work/data2 XDG_CACHE_HOME=$work/cache2|$work/data2/vorlix"
    "relative XDG_DATA_HOME, ignored|HOME=$work/home3 XDG_DATA_HOME=relative|$work/home3/.local/share/vorlix"
  )
  for entry in "${cases[@]}"; do
    IFS='|' read -r label environment folder <<<"$entry"
    echo "== $label"
    # shellcheck disable=SC2086 # the environment is words of NAME=VALUE
    run_read_only "$root" bash "$0" _run "$deb" "$root" "$folder/userdata.db" $environment || fail "$label"
    expect_user_database "$folder/userdata.db"
    [ ! -e "$root/usr/lib/vorlix/userdata.db" ] || fail "$label: a userdata.db in the program folder"
  done
  # The engine's storage and cache follow the XDG homes too.
  [ -d "$work/home1/.local/share/vorlix/webview" ] || fail "no engine storage below the data home"
  [ -d "$work/home1/.cache/vorlix/webview" ] || fail "no engine cache below the cache home"
  [ -d "$work/cache2/vorlix/webview" ] || fail "no engine cache below XDG_CACHE_HOME"
  [ ! -e "$work/home2/.local" ] || fail "XDG_DATA_HOME set, yet ~/.local was used"
  ;;
portable)
  # A program folder of the user's own (the package's files without its
  # mark of an installed copy, as `cmake --install` lays them out) keeps the
  # database beside the program while it can be written there.
  root=$(unpack portable)
  rm "$root/usr/lib/vorlix/installed-by-package"
  bash "$0" _run "$deb" "$root" "$root/usr/lib/vorlix/userdata.db" HOME="$work/home" || fail "writable folder"
  expect_user_database "$root/usr/lib/vorlix/userdata.db"
  [ -d "$root/usr/lib/vorlix/webview-data" ] || fail "the engine's folder is not beside it"
  [ ! -e "$work/home/.local/share/vorlix" ] || fail "a writable program folder, yet the data home was used"

  # Where both places hold a database, the program folder's is used: the
  # data home's, not a database at all, would stop the start before the
  # first page. Neither is moved or copied.
  mkdir -p "$work/home/.local/share/vorlix"
  echo "not a database" >"$work/home/.local/share/vorlix/userdata.db"
  bash "$0" _run "$deb" "$root" "$root/usr/lib/vorlix/userdata.db" HOME="$work/home" || fail "both places"
  grep -q '^not a database$' "$work/home/.local/share/vorlix/userdata.db" || fail "the data home's file changed"

  # Read-only with a database of its own, which this user cannot write: no
  # reason to stop while the user's own place can be used. That one is
  # opened, a line says so, and the program folder's file is left as it is.
  rm -r "$work/home/.local"
  before=$(sha256sum <"$root/usr/lib/vorlix/userdata.db")
  run_read_only "$root" bash "$0" _run "$deb" "$root" "$work/home/.local/share/vorlix/userdata.db" \
    OUT="$work/read-only.out" HOME="$work/home" || fail "read-only with a database"
  expect_user_database "$work/home/.local/share/vorlix/userdata.db"
  grep -qxF "userdata.db: $work/home/.local/share/vorlix/userdata.db (the program folder's userdata.db cannot be written by this user)" \
    "$work/read-only.out" || { cat "$work/read-only.out" >&2; fail "no line says which database was opened and why"; }
  [ "$(sha256sum <"$root/usr/lib/vorlix/userdata.db")" = "$before" ] || fail "the read-only folder's database changed"
  ;;
root-then-user)
  # Installed as the package leaves it (root's files, which root can write
  # and nobody else), run by root first, then by an ordinary user: neither
  # writes into the program folder, each has a database in the home of
  # their own, and the second run comes up with its first page.
  [ "$(id -u)" -eq 0 ] || { echo "skipped: switching users needs root"; exit 77; }
  root=$(unpack root-then-user)
  user=65534
  mkdir -p "$work/home-root" "$work/home-user"
  chown "$user:$user" "$work/home-user"
  before=$(find "$root/usr/lib/vorlix" | sort)
  bash "$0" _run "$deb" "$root" "$work/home-root/.local/share/vorlix/userdata.db" HOME="$work/home-root" ||
    fail "as root"
  RUN_AS_UID=$user bash "$0" _run "$deb" "$root" "$work/home-user/.local/share/vorlix/userdata.db" \
    HOME="$work/home-user" || fail "as user $user after root"
  expect_user_database "$work/home-root/.local/share/vorlix/userdata.db"
  expect_user_database "$work/home-user/.local/share/vorlix/userdata.db"
  [ "$(stat -c %u "$work/home-user/.local/share/vorlix/userdata.db")" = "$user" ] || fail "the user's file is not the user's"
  after=$(find "$root/usr/lib/vorlix" | sort)
  [ "$after" = "$before" ] || fail "written into the program folder: $(comm -13 <(echo "$before") <(echo "$after"))"
  [ -d "$work/home-root/.local/share/vorlix/webview" ] && [ -d "$work/home-user/.local/share/vorlix/webview" ] ||
    fail "the engine's storage is not in each home"
  ;;
root-in-users-home)
  # Root started with HOME and the XDG folders still naming another user's
  # (what `sudo -E` or a kept HOME gives) makes nothing there: it takes its
  # own home from the account database and says so, and that user's next
  # start comes up with its own data. Root's own home is a tmpfs of this
  # run's, so the machine's stays as it was.
  [ "$(id -u)" -eq 0 ] || { echo "skipped: switching users needs root"; exit 77; }
  root=$(unpack root-in-users-home)
  user=65534
  home=$work/home-user
  mkdir -p "$home"
  chown "$user:$user" "$home"
  own=$(getent passwd 0 | cut -d: -f6)
  case $work/ in "$own"/*) echo "skipped: the test's folder lies in root's home"; exit 77 ;; esac
  authority=
  if [ -n "${XAUTHORITY:-}" ]; then
    authority=$work/xauthority-root
    cp "$XAUTHORITY" "$authority"
  fi
  XAUTHORITY=${authority:-${XAUTHORITY:-}} unshare -m --propagation private bash -c '
    mount -t tmpfs -o mode=0700 roothome "$1" || exit 125
    shift
    exec "$@"' roothome "$own" \
    bash "$0" _run "$deb" "$root" "$own/.local/share/vorlix/userdata.db" OUT="$work/root-out" HOME="$home" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config" ||
    fail "as root with the user's home"
  grep -qF "HOME: $own ($home belongs to another user" "$work/root-out" || fail "the output does not say which home and why"
  grep -qF "userdata.db: $own/.local/share/vorlix/userdata.db (" "$work/root-out" || fail "the output does not name root's file"
  left=$(find "$home" -mindepth 1 -user 0)
  [ -z "$left" ] || fail "root made files in the user's home: $left"
  RUN_AS_UID=$user bash "$0" _run "$deb" "$root" "$home/.local/share/vorlix/userdata.db" HOME="$home" ||
    fail "as user $user after root"
  expect_user_database "$home/.local/share/vorlix/userdata.db"
  left=$(find "$home" -mindepth 1 -not -user "$user")
  [ -z "$left" ] || fail "files in the user's home that are not the user's: $left"
  ;;
same-page)
  # What the page sees (its functions' answers: version record, host and
  # account) is the same in both layouts: its About page, drawn from
  # getVersion and getSysInfo, is the same picture installed and portable
  # (the package's files without its mark).
  # The page's data stand below the header (whose right-aligned hint may
  # sit a pixel apart when the page was laid out before the window took
  # its size); under load the text's edges may be shaded a few per cent
  # apart, where other text would put ink on the background. Windows of
  # tests running beside this one may cover it for a moment: a difference
  # must hold in three tries.
  for try in 1 2 3; do
    installed=$(unpack "same-installed-$try")
    portable=$(unpack "same-portable-$try")
    rm "$portable/usr/lib/vorlix/installed-by-package"
    run_read_only "$installed" bash "$0" _about "$deb" "$installed" "$work/installed.png" HOME="$work/home1-$try" ||
      fail "installed"
    bash "$0" _about "$deb" "$portable" "$work/portable.png" HOME="$work/home2-$try" || fail "portable"
    [ -f "$work/home1-$try/.local/share/vorlix/userdata.db" ] && [ -f "$portable/usr/lib/vorlix/userdata.db" ] ||
      fail "the two runs were not the two layouts"
    data='[800x340+0+60]'
    differing=$(compare -fuzz 10% -metric AE "$work/installed.png$data" "$work/portable.png$data" null: 2>&1 || true)
    [ "$differing" = "0" ] && break
    echo "try $try: the About page differs between the layouts in $differing pixels"
  done
  [ "$differing" = "0" ] || fail "the About page differs between the layouts"
  ;;
_about)
  # _about DEB ROOT PNG ENV...: the About page (key 8 on the keypad) of the
  # program in ROOT, once it stands still, as a picture of its window.
  root=$3
  picture=$4
  shift 4
  start_program "$root" "$@"
  for i in $(seq 60); do
    grep -q "^Url Loction  tools.html" "$work/out" && break
    sleep 0.5
  done
  stable() { # waits until two looks half a second apart agree; the last look in $1
    local previous=$work/previous.png j
    xdotool windowraise "$window"
    import -window "$window" "$previous" 2>/dev/null
    for j in $(seq 40); do
      sleep 0.5
      xdotool windowraise "$window"
      import -window "$window" "$1" 2>/dev/null
      [ "$(compare -metric AE "$previous" "$1" null: 2>&1 || true)" = "0" ] && return 0
      cp "$1" "$previous"
    done
    return 1
  }
  stable "$work/menu.png" || fail "the menu never stood still"
  xdotool windowfocus --sync "$window" key KP_8
  for i in $(seq 20); do
    stable "$picture" || fail "the About page never stood still"
    [ "$(compare -metric AE "$work/menu.png" "$picture" null: 2>&1 || true)" != "0" ] && break
    sleep 0.5
  done
  [ "$(compare -metric AE "$work/menu.png" "$picture" null: 2>&1 || true)" != "0" ] || fail "key 8 did not open the About page"
  stop_program
  exit 0
  ;;
_run)
  # _run DEB ROOT FILE [OUT=PATH] ENV...: starts the program in ROOT, waits
  # for FILE (none: a few seconds) and for the first page, then ends it;
  # its output is copied to PATH.
  root=$3
  file=$4
  shift 4
  keep=
  case ${1:-} in OUT=*) keep=${1#OUT=}; shift ;; esac
  start_program "$root" "$@"
  if [ -n "$file" ]; then
    wait_for_file "$file" || { cat "$work/out" >&2; fail "no $file"; }
    for i in $(seq 60); do
      grep -q "^Url Loction  tools.html" "$work/out" && break
      sleep 0.5
    done
    grep -q "^Url Loction  tools.html" "$work/out" || { cat "$work/out" >&2; fail "the first page never loaded"; }
  else
    sleep 3
  fi
  stop_program
  [ -z "$keep" ] || cp "$work/out" "$keep"
  exit 0
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
