#!/usr/bin/env bash
# Builds the Windows build's static libraries from Debian's source packages:
# SQLCipher (the sqlite3.c amalgamation), OpenSSL's libcrypto and JsonCpp,
# for i686-w64-mingw32 with the posix thread model. The result lives outside
# the clone, under a key made of the source versions and the build flags, so
# a later run with the same key only looks it up.
#
# Prints the prefix (holding include/ and lib/) as the only line on standard
# output; progress goes to standard error. <cache root>/current points to the
# prefix of the last successful run, which the CMake build finds by itself.
#
#   VORLIX_DEPS_CACHE   cache root (default ~/.cache/vorlix-win32-deps)
#   VORLIX_DEPS_JOBS    parallel jobs (default: all cores)
set -euo pipefail

log() { printf '[win32-deps] %s\n' "$*" >&2; }

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache_root=${VORLIX_DEPS_CACHE:-$home/.cache/vorlix-win32-deps}
jobs=${VORLIX_DEPS_JOBS:-$(nproc)}
host=i686-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix

# Raise this when the recipe below changes in a way the flags do not show.
recipe=2
# The hardening the program is built with (cmake/Hardening.cmake), for the
# code linked into it.
common_flags="-O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2"
sqlite_flags="-DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_OPENSSL -DSQLITE_TEMP_STORE=2"
# Debian's pic.patch breaks OpenSSL's mingw assembler build; the C code is
# fast enough for one key derivation per start.
openssl_options="mingw no-asm no-shared no-tests -fstack-protector-strong -D_FORTIFY_SOURCE=2"
jsoncpp_flags="-std=c++17"

source "$(dirname "$0")/apt.sh"

# --- what the build needs from the archive -----------------------------------

packages=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  dpkg-dev tcl make perl gcc libc6-dev xz-utils patch)
srclist=/etc/apt/sources.list.d/vorlix-deb-src

# A deb-src entry for every Debian deb entry of the system's lists, for
# apt-get source: deb822 stanzas go to $srclist.sources, one-line entries to
# $srclist.list.
add_source_entries() {
  local tmp added=false
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*[[:space:]]deb([[:space:]]|$)/ && /(^|\n)URIs:[^\n]*debian/ {
           n = split($0, lines, "\n"); out = ""
           for (i = 1; i <= n; i++) {
             if (lines[i] ~ /^#/) continue
             if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
             out = out lines[i] "\n"
           }
           print out
         }' "$f" >>"$tmp"
  done
  if [ -s "$tmp" ]; then
    "${sudo[@]}" install -m 0644 "$tmp" "$srclist.sources"
    added=true
  fi
  : >"$tmp"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]].*debian.*\)$/deb-src\1/p' "$f" >>"$tmp"
  done
  if [ -s "$tmp" ]; then
    "${sudo[@]}" install -m 0644 "$tmp" "$srclist.list"
    added=true
  fi
  rm -f "$tmp"
  if ! $added; then
    log "no Debian deb entry found to derive a deb-src entry from"
    exit 1
  fi
  log "added deb-src entries in $srclist.*"
}

find_missing "${packages[@]}"
need_update=false
[ ${#missing[@]} -eq 0 ] || need_update=true
if ! grep -rqs '^Types:.*deb-src\|^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  add_source_entries
  need_update=true
fi
# Source lists present but never fetched count as missing too.
if ! $need_update && [ -z "$(apt-cache showsrc --only-source sqlcipher 2>/dev/null)" ]; then
  need_update=true
fi
update_and_install $need_update

# --- the cache key ------------------------------------------------------------

# Source versions in the lists, newest first.
source_versions() {
  local all=() v i j t
  while read -r v; do all+=("$v"); done < <(apt-cache showsrc --only-source "$1" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -u)
  for ((i = 1; i < ${#all[@]}; i++)); do
    for ((j = i; j > 0; j--)); do
      dpkg --compare-versions "${all[j]}" gt "${all[j - 1]}" || break
      t=${all[j]}; all[j]=${all[j - 1]}; all[j - 1]=$t
    done
  done
  [ ${#all[@]} -eq 0 ] || printf '%s\n' "${all[@]}"
}

# The .dsc address of every listed version of the three, from one apt-get
# call (each call costs a second of reading the source lists).
specs=()
for p in sqlcipher openssl libjsoncpp; do
  for v in $(source_versions "$p"); do specs+=("$p=$v"); done
done
dsc_uris=$( [ ${#specs[@]} -eq 0 ] || apt-get source --print-uris "${specs[@]}" 2>/dev/null | grep '\.dsc ' || true)

# The newest version whose files the archive serves: a mirror may carry a
# suite's source lists without its source pool (here: the security suite).
# Checked on the small .dsc file alone. Without any answer (offline), the
# newest listed version, which then has to be in the cache.
probe=$(mktemp)
pick_version() {
  local v url
  for v in $(source_versions "$1"); do
    url=$(printf '%s\n' "$dsc_uris" | awk -v name="$1_$v.dsc" '$2 == name { gsub("\047", "", $1); print $1; exit }')
    [ -n "$url" ] || continue
    if /usr/lib/apt/apt-helper download-file "$url" "$probe" >/dev/null 2>&1; then
      printf '%s\n' "$v"
      return 0
    fi
  done
  source_versions "$1" | head -n 1
}
sqlcipher_version=$(pick_version sqlcipher)
openssl_version=$(pick_version openssl)
jsoncpp_version=$(pick_version libjsoncpp)
rm -f "$probe"
for v in sqlcipher_version openssl_version jsoncpp_version; do
  if [ -z "${!v}" ]; then
    log "cannot find the source package for ${v%_version}"
    exit 1
  fi
done
case $sqlcipher_version in 3.4.1-*) ;; *) log "expected SQLCipher 3.4.1, the archive has $sqlcipher_version"; exit 1 ;; esac
case $jsoncpp_version in 1.9.5-*) ;; *) log "expected JsonCpp 1.9.5, the archive has $jsoncpp_version"; exit 1 ;; esac

compiler_version=$($cc -dumpfullversion 2>/dev/null || $cc -dumpversion)
flags_text="recipe=$recipe|cc=$cc $compiler_version|common=$common_flags|sqlite=$sqlite_flags|openssl=$openssl_options|jsoncpp=$jsoncpp_flags"
flags_hash=$(printf '%s' "$flags_text" | sha256sum | cut -c1-12)
key=$(printf 'sqlcipher-%s_openssl-%s_jsoncpp-%s_%s' \
  "$sqlcipher_version" "$openssl_version" "$jsoncpp_version" "$flags_hash" | tr -c 'A-Za-z0-9._+\n-' '_')
prefix=$cache_root/$key

mkdir -p "$cache_root"
# One build at a time per cache; a second run waits and then finds the result.
exec 9>"$cache_root/.lock"
flock 9

publish() {
  ln -sfn "$key" "$cache_root/.current.$$"
  mv -Tf "$cache_root/.current.$$" "$cache_root/current"
  printf '%s\n' "$prefix"
}

if [ -f "$prefix/.complete" ]; then
  log "cached: $prefix"
  publish
  exit 0
fi

# --- the build ----------------------------------------------------------------

start=$SECONDS
work=$(mktemp -d "$cache_root/.build.XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
stage=$work/prefix
mkdir -p "$stage/include" "$stage/lib"
log "building $key in $work"

fetch() {
  log "apt-get source $1=$2"
  (cd "$work" && apt-get source -qq "$1=$2" >"$work/fetch-$1.log" 2>&1) ||
    { cat "$work/fetch-$1.log" >&2; return 1; }
}
fetch sqlcipher "$sqlcipher_version"
fetch openssl "$openssl_version"
fetch libjsoncpp "$jsoncpp_version"
src_dir() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n 1; }
sqlcipher_src=$(src_dir sqlcipher)
openssl_src=$(src_dir openssl)
jsoncpp_src=$(src_dir libjsoncpp)

# OpenSSL's libcrypto first: SQLCipher compiles against its headers.
log "openssl $openssl_version: configure"
(
  cd "$openssl_src"
  CC=$cc CXX=$cxx AR=$host-ar RANLIB=$host-ranlib RC=$host-windres \
    ./Configure $openssl_options --prefix=/ >"$work/openssl-configure.log" 2>&1 ||
    { cat "$work/openssl-configure.log" >&2; exit 1; }
  log "openssl: build"
  make -j"$jobs" build_generated >"$work/openssl-build.log" 2>&1 &&
    make -j"$jobs" libcrypto.a >>"$work/openssl-build.log" 2>&1 ||
    { tail -n 60 "$work/openssl-build.log" >&2; exit 1; }
  cp libcrypto.a "$stage/lib/"
  mkdir -p "$stage/include/openssl"
  cp include/openssl/*.h "$stage/include/openssl/"
) &
openssl_job=$!

# The amalgamation is made by the native tools; only its compile is cross.
log "sqlcipher $sqlcipher_version: amalgamation"
(
  cd "$sqlcipher_src"
  ./configure --with-crypto-lib=none --disable-tcl --enable-tempstore=yes \
    >"$work/sqlcipher-configure.log" 2>&1 || { cat "$work/sqlcipher-configure.log" >&2; exit 1; }
  make sqlite3.c >"$work/sqlcipher-amalgamation.log" 2>&1 ||
    { tail -n 60 "$work/sqlcipher-amalgamation.log" >&2; exit 1; }
) &
amalgamation_job=$!

log "jsoncpp $jsoncpp_version: build"
(
  cd "$jsoncpp_src"
  objs=()
  for f in json_reader json_value json_writer; do
    $cxx $common_flags $jsoncpp_flags -Iinclude -c "src/lib_json/$f.cpp" -o "$work/$f.o" &
    objs+=("$work/$f.o")
  done
  wait
  for o in "${objs[@]}"; do [ -f "$o" ] || exit 1; done
  $host-ar rcs "$stage/lib/libjsoncpp.a" "${objs[@]}"
  mkdir -p "$stage/include/json"
  cp include/json/*.h "$stage/include/json/"
)

wait "$amalgamation_job"
wait "$openssl_job"

log "sqlcipher: compile"
# Its own warnings (OpenSSL 3's deprecations of the HMAC_* calls it uses)
# go to the log.
$cc $common_flags $sqlite_flags -I"$stage/include" -c "$sqlcipher_src/sqlite3.c" -o "$work/sqlite3.o" \
  >"$work/sqlcipher-build.log" 2>&1 || { cat "$work/sqlcipher-build.log" >&2; exit 1; }
$host-ar rcs "$stage/lib/libsqlcipher.a" "$work/sqlite3.o"
cp "$sqlcipher_src/sqlite3.h" "$stage/include/"

# Each library's licence, as its Debian source package states it, for the
# notices of the packages that link it (packaging/notices.py): lib/NOTICES
# names the source package of every archive.
: >"$stage/lib/NOTICES"
for entry in "libsqlcipher.a sqlcipher $sqlcipher_version $sqlcipher_src" \
  "libcrypto.a openssl $openssl_version $openssl_src" \
  "libjsoncpp.a libjsoncpp $jsoncpp_version $jsoncpp_src"; do
  read -r archive name version src <<<"$entry"
  mkdir -p "$stage/share/doc/$name"
  cp "$src/debian/copyright" "$stage/share/doc/$name/copyright"
  printf '%s\t%s\t%s\tshare/doc/%s/copyright\n' "$archive" "$name" "$version" "$name" >>"$stage/lib/NOTICES"
done

# What the key stands for, for whoever looks into the cache.
cat >"$stage/BUILDINFO" <<EOF
sqlcipher $sqlcipher_version
openssl $openssl_version
libjsoncpp $jsoncpp_version
$flags_text
EOF
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
log "built in $((SECONDS - start)) s: $prefix"
publish
