# Sourced by scripts/test: a private print server (cupsd) with its own configuration, spool and port
# on loopback, so the printing tests submit real jobs and never touch the machine's printers:
# - two raw queues, velkaro-pdf and velkaro-raw, whose socket: devices each test points at a loopback
#   listener of its own (lpadmin -v), so the bytes a job carries come back to the test (a file: device
#   gets nothing from a raw queue: the scheduler runs no process for it);
# - CUPS_SERVER points every client (libcups, lpstat, Qt's printer list) at it.
# shellcheck source=/dev/null
source backend/scripts/cluster.sh  # velkaro_free_port

velkaro_cups_test_setup() {
  local cupsd=/usr/sbin/cupsd
  if [[ ! -x $cupsd ]] || ! command -v lpadmin >/dev/null; then
    echo "test.d/cups: cupsd or lpadmin missing (packages cups-daemon, cups-client); printing tests will skip" >&2
    return 0
  fi
  local dir port user group
  dir=$(mktemp -d /tmp/velkaro-cups.XXXXXX)
  chmod 755 "$dir"
  services=("rm -rf '$dir'" "${services[@]}")
  mkdir -p "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/ppd"
  port=$(velkaro_free_port)
  user=$(id -un)
  group=$(id -gn)
  # Run as root, cupsd runs its backends as "lp".
  [[ $(id -u) -eq 0 ]] && chmod 1777 "$dir/spool/tmp"
  cat >"$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel ${VELKARO_CUPS_LOG_LEVEL:-warn}
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
Sandboxing Relaxed
SystemGroup $group
CONF
  [[ $(id -u) -eq 0 ]] || printf 'User %s\nGroup %s\n' "$user" "$group" >>"$dir/cups-files.conf"
  "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  local pid=$!
  services=("kill $pid 2>/dev/null; wait $pid 2>/dev/null" "${services[@]}")
  local up=no
  for _ in $(seq 1 50); do
    if lpstat -h "127.0.0.1:$port" -r 2>/dev/null | grep -q 'is running'; then
      up=yes
      break
    fi
    sleep 0.1
  done
  if [[ $up != yes ]]; then
    echo "test.d/cups: cupsd did not start; printing tests will skip:" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null >&2
    return 0
  fi
  # Raw queues: the device gets the job's bytes as they are (a PDF document, or ESC/POS commands).
  # Port 9 until a test sets its own listener.
  if ! lpadmin -h "127.0.0.1:$port" -p velkaro-pdf -E -v socket://127.0.0.1:9 -m raw 2>"$dir/log/lpadmin" ||
    ! lpadmin -h "127.0.0.1:$port" -p velkaro-raw -E -v socket://127.0.0.1:9 -m raw 2>>"$dir/log/lpadmin"; then
    echo "test.d/cups: the test queues could not be made; printing tests will skip:" >&2
    cat "$dir/log/lpadmin" >&2
    return 0
  fi
  export CUPS_SERVER="127.0.0.1:$port"
  echo "test.d/cups: cupsd on $CUPS_SERVER with queues velkaro-pdf and velkaro-raw"
}

velkaro_cups_test_setup
