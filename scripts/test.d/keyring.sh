# Sourced by scripts/test: private session buses with keyrings (Secret Service), so the protected-store
# tests use a real keyring and never the user's own:
# - the session bus of the tests, with a keyring unlocked by a throwaway password;
# - a second bus whose keyring has no collection at all, so every write is refused
#   (VELKARO_TEST_EMPTY_KEYRING_BUS), as on a desktop where the user declines to create one.

# shellcheck source=/dev/null
source scripts/lib/keyring.sh

velkaro_keyring_test_setup() {
  if ! command -v dbus-daemon >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
    echo "test.d/keyring: dbus-daemon or gnome-keyring-daemon missing; keyring tests will skip" >&2
    return 0
  fi
  local address
  # Not in a subshell: the stop commands must reach $services.
  velkaro_keyring_start "$(mktemp -d /tmp/velkaro-keyring.XXXXXX)" yes >/tmp/velkaro-keyring-address.$$ || true
  address=$(cat /tmp/velkaro-keyring-address.$$)
  if [[ -n $address ]]; then
    export DBUS_SESSION_BUS_ADDRESS=$address
    echo "test.d/keyring: keyring on a private session bus"
  else
    echo "test.d/keyring: the keyring did not start; keyring tests will skip" >&2
  fi
  velkaro_keyring_start "$(mktemp -d /tmp/velkaro-keyring.XXXXXX)" no >/tmp/velkaro-keyring-address.$$ || true
  address=$(cat /tmp/velkaro-keyring-address.$$)
  rm -f /tmp/velkaro-keyring-address.$$
  [[ -n $address ]] && export VELKARO_TEST_EMPTY_KEYRING_BUS=$address
  return 0
}

velkaro_keyring_test_setup
