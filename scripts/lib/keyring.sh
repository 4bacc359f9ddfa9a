# Shared by scripts/test.d/keyring.sh and scripts/run.d/keyring.sh: a session bus of its own with a
# keyring (Secret Service) in a folder of its own.
#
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
