# Sourced by the set-up scripts: installing Debian packages when missing.
# The sourcing script defines log().

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

# Sets `missing` to those of the named packages that are not installed.
find_missing() {
  missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
}

# Runs apt-get update when the argument is true, then installs `missing`.
# Several set-up scripts may run at once (parallel builds): each waits for
# the package manager's lock instead of failing on it.
# Output goes to standard error: some callers print a result on standard
# output.
update_and_install() {
  if $1; then
    log "apt-get update"
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >&2
  fi
}
