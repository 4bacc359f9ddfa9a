# Sourced by scripts/test: private session buses with keyrings (Secret Service), so the protected-store
# tests use a real keyring and never the user's own:
# - the session bus of the tests, with a keyring unlocked by a throwaway password;
# - a second bus whose keyring has no collection at all, so every write is refused
#   (VELKARO_TEST_EMPTY_KEYRING_BUS), as on a desktop where the user declines to create one.

# velkaro_keyring_start DIR UNLOCK: prints the bus address; registers the stop commands.
velkaro_keyring_start() {
  local dir=$1 unlock=$2 out bus_pid keyring_pid address
  mkdir -p "$dir/data" "$dir/run"
  chmod 700 "$dir/run"
  services=("rm -rf '$dir'" "${services[@]}")
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  address=$(sed -n 1p <<<"$out")
  bus_pid=$(sed -n 2p <<<"$out")
  services=("kill $bus_pid 2>/dev/null" "${services[@]}")
  if [[ $unlock == yes ]]; then
    printf '%s' "velkaro-test-$(head -c 12 /dev/urandom | base64 | tr -d '/+=')" |
      DBUS_SESSION_BUS_ADDRESS=$address XDG_DATA_HOME=$dir/data XDG_RUNTIME_DIR=$dir/run \
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/keyring.log" 2>&1 &
  else
    DBUS_SESSION_BUS_ADDRESS=$address XDG_DATA_HOME=$dir/data XDG_RUNTIME_DIR=$dir/run \
      gnome-keyring-daemon --foreground --components=secrets </dev/null >"$dir/keyring.log" 2>&1 &
  fi
  keyring_pid=$!
  services=("kill $keyring_pid 2>/dev/null; wait $keyring_pid 2>/dev/null" "${services[@]}")
  # Ready once the Secret Service name is on the bus.
  for _ in $(seq 1 50); do
    if DBUS_SESSION_BUS_ADDRESS=$address dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
      echo "$address"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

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
