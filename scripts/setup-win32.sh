#!/usr/bin/env bash
# Installs what running the Windows build needs on Debian 12, when missing:
# 32-bit Wine, and the zh_CN.GBK locale that gives Wine the ANSI code page
# 936. The cross compiler and the libraries come from scripts/win32-deps.sh.
set -euo pipefail

log() { printf '[setup-win32] %s\n' "$*" >&2; }

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

packages=(wine wine32:i386 locales)

need_update=false
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  log "adding the i386 architecture"
  "${sudo[@]}" dpkg --add-architecture i386
  need_update=true
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || need_update=true
if $need_update; then
  log "apt-get update"
  "${sudo[@]}" apt-get update -qq >&2
fi
if [ ${#missing[@]} -gt 0 ]; then
  log "installing: ${missing[*]}"
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# Wine takes its ANSI code page from the locale's character set. Listed in
# locale.gen as well, so a later locale-gen keeps it.
if ! grep -qx 'zh_CN.GBK GBK' /etc/locale.gen 2>/dev/null; then
  echo 'zh_CN.GBK GBK' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
fi
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.gbk'; then
  log "generating the zh_CN.GBK locale"
  "${sudo[@]}" localedef -i zh_CN -f GBK zh_CN.GBK
fi
