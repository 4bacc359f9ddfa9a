# Sourced by scripts/run: without a desktop session (no session bus), the program gets a bus of its own
# with a keyring already unlocked, so signing in never meets the keyring daemon's own (English) prompt
# to choose a password. That keyring and its throwaway password live in a folder removed at the end of
# the run: the stored sign-in lasts for this run only and is never left on disk. On a desktop the
# user's own keyring is used as it is.
# shellcheck source=/dev/null
source scripts/lib/keyring.sh

velkaro_keyring_run_setup() {
  [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]] || return 0
  if ! command -v dbus-daemon >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
    echo "run: no session bus and no keyring daemon: the sign-in will not be remembered" >&2
    return 0
  fi
  local dir address_file address
  dir=$(mktemp -d "${TMPDIR:-/tmp}/velkaro-run-keyring.XXXXXX")
  address_file=$dir.address
  # Not in a subshell: the stop commands must reach $services.
  velkaro_keyring_start "$dir" yes >"$address_file" || true
  address=$(cat "$address_file")
  rm -f "$address_file"
  if [[ -z $address ]]; then
    echo "run: the keyring did not start: the sign-in will not be remembered" >&2
    return 0
  fi
  export DBUS_SESSION_BUS_ADDRESS=$address
  echo "run: no desktop session: the sign-in is kept in a keyring of this run only"
}

velkaro_keyring_run_setup
