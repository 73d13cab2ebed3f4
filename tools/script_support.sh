# Helpers that the tool scripts share: source it after setting SCRIPT_NAME,
# the prefix of every line the script logs.
#
#   log TEXT...            one line: "<SCRIPT_NAME>: TEXT"
#   fail TEXT...           logs TEXT on standard error and exits 1
#   phase NAME             ends the phase before (logging its duration) and
#                          starts NAME; `phases` collects "name N s" of each
#   installed PACKAGE      whether dpkg lists the Debian package as installed
#   as_root COMMAND...     runs the command as root: itself, or through sudo
#   install_missing PKG... apt-get installs those that dpkg does not list
#                          (the network is asked only then)

log() { printf '%s: %s\n' "$SCRIPT_NAME" "$*"; }
fail() {
  log "$*" >&2
  exit 1
}

phase_name=""
phase_start=0
phases=()
phase() {
  local now
  now=$(date +%s)
  if [ -n "$phase_name" ]; then
    phases+=("$phase_name $((now - phase_start)) s")
    log "phase $phase_name: $((now - phase_start)) s"
  fi
  phase_name=$1
  phase_start=$now
}

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    command -v sudo >/dev/null 2>&1 || fail "not root and no sudo: cannot run $1"
    sudo "$@"
  fi
}

install_missing() {
  local missing=() package
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
  [ "${#missing[@]}" -gt 0 ] || return 0
  log "installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
}
