# Sourced by scripts/test: a private session bus with a keyring (Secret Service) unlocked by a throwaway
# password, so the protected-store tests use a real keyring and never the user's own.
velkaro_keyring_test_setup() {
  if ! command -v dbus-daemon >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
    echo "test.d/keyring: dbus-daemon or gnome-keyring-daemon missing; keyring tests will skip" >&2
    return 0
  fi
  local dir out bus_pid keyring_pid
  dir=$(mktemp -d /tmp/velkaro-keyring.XXXXXX)
  mkdir -p "$dir/data" "$dir/run"
  chmod 700 "$dir/run"
  services=("rm -rf '$dir'" "${services[@]}")
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  bus_pid=$(sed -n 2p <<<"$out")
  services=("kill $bus_pid 2>/dev/null" "${services[@]}")
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  printf '%s' "velkaro-test-$(head -c 12 /dev/urandom | base64 | tr -d '/+=')" |
    XDG_DATA_HOME=$dir/data XDG_RUNTIME_DIR=$dir/run \
      gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/keyring.log" 2>&1 &
  keyring_pid=$!
  services=("kill $keyring_pid 2>/dev/null; wait $keyring_pid 2>/dev/null" "${services[@]}")
  # Ready once the Secret Service name is on the bus.
  for _ in $(seq 1 50); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
      echo "test.d/keyring: keyring on a private session bus"
      return 0
    fi
    sleep 0.1
  done
  echo "test.d/keyring: the keyring did not start; keyring tests will skip" >&2
}

velkaro_keyring_test_setup
