#!/usr/bin/env bash
# Installs what running the Windows build needs on Debian 12, when missing:
# 32-bit Wine, the zh_CN.GBK locale that gives Wine the ANSI code page 936,
# and NSIS and zip for the installer and the archive. The cross compiler and
# the libraries come from scripts/win32-deps.sh.
set -euo pipefail

log() { printf '[setup-win32] %s\n' "$*" >&2; }

source "$(dirname "$0")/apt.sh"

packages=(wine wine32:i386 locales nsis zip unzip)

need_update=false
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  log "adding the i386 architecture"
  "${sudo[@]}" dpkg --add-architecture i386
  need_update=true
fi

find_missing "${packages[@]}"
[ ${#missing[@]} -eq 0 ] || need_update=true
update_and_install $need_update

# Wine takes its ANSI code page from the locale's character set. Listed in
# locale.gen as well, so a later locale-gen keeps it.
if ! grep -qx 'zh_CN.GBK GBK' /etc/locale.gen 2>/dev/null; then
  echo 'zh_CN.GBK GBK' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
fi
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.gbk'; then
  log "generating the zh_CN.GBK locale"
  "${sudo[@]}" localedef -i zh_CN -f GBK zh_CN.GBK
fi
