# Helpers for the local PostgreSQL cluster behind velkaro-backend; sourced by scripts/test.d and
# scripts/run.d. PostgreSQL refuses to run as root, so as root the cluster runs as the postgres user.

velkaro_pg_bin=/usr/lib/postgresql/15/bin

# Runs a command as the cluster's owner.
velkaro_as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Where scripts/run keeps the cluster, its keys and files: VELKARO_BACKEND_HOME, else the user's data
# folder; as root a system folder, since the postgres user cannot enter root's home.
velkaro_backend_home() {
  if [[ -n ${VELKARO_BACKEND_HOME:-} ]]; then
    echo "$VELKARO_BACKEND_HOME"
  elif [[ $(id -u) -eq 0 ]]; then
    echo /var/lib/velkaro/backend
  else
    echo "${XDG_DATA_HOME:-$HOME/.local/share}/velkaro/backend"
  fi
}

# A random url-safe secret of the given number of bytes.
velkaro_random_secret() {
  head -c "${1:-32}" /dev/urandom | base64 -w0 | tr '+/' '-_' | tr -d '='
}

# A loopback port nobody listens on, below the ports the kernel gives outgoing connections: one of
# those can be the local end of a connection (a closing one too) and refuse a server that starts on it.
velkaro_free_port() {
  local port low=32768 span
  read -r low _ 2>/dev/null </proc/sys/net/ipv4/ip_local_port_range || true
  span=$((low - 10000))
  ((span >= 2000)) || span=0
  for _ in $(seq 1 200); do
    if ((span)); then port=$((10000 + RANDOM % span)); else port=$((20000 + RANDOM % 40000)); fi
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# velkaro_pg_init DATA_DIR: a new cluster; local socket connections only through the private socket
# folder, TCP connections need a password nobody is given.
velkaro_pg_init() {
  local data=$1 pwfile
  mkdir -p "$data"
  [[ $(id -u) -eq 0 ]] && chown postgres: "$data"
  chmod 700 "$data"
  pwfile=$(mktemp)
  velkaro_random_secret 24 >"$pwfile"
  chmod 644 "$pwfile"
  velkaro_as_owner "$velkaro_pg_bin/initdb" -D "$data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    --encoding=UTF8 --locale=C.UTF-8 --pwfile="$pwfile" >/dev/null
  rm -f "$pwfile"
}

# velkaro_pg_start DATA_DIR SOCKET_DIR PORT LOG
velkaro_pg_start() {
  local data=$1 sock=$2 port=$3 log=$4
  mkdir -p "$sock"
  [[ $(id -u) -eq 0 ]] && chown postgres: "$sock" && touch "$log" && chown postgres: "$log"
  chmod 700 "$sock"
  velkaro_as_owner "$velkaro_pg_bin/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-p $port -k $sock -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
}

velkaro_pg_stop_cmd() {
  local data=$1
  if [[ $(id -u) -eq 0 ]]; then
    echo "runuser -u postgres -- $velkaro_pg_bin/pg_ctl -D '$data' -m fast -w stop >/dev/null 2>&1"
  else
    echo "$velkaro_pg_bin/pg_ctl -D '$data' -m fast -w stop >/dev/null 2>&1"
  fi
}

# velkaro_psql SOCKET_DIR PORT [psql args...]: as the superuser over the private socket.
velkaro_psql() {
  local sock=$1 port=$2
  shift 2
  psql -X -q -v ON_ERROR_STOP=1 -h "$sock" -p "$port" -U postgres "$@"
}

# velkaro_pg_migrate SOCKET_DIR PORT DB: creates the database if needed and applies, in order, every
# file of backend/schema not applied before (a ledger in velkaro_meta remembers them).
velkaro_pg_migrate() {
  local sock=$1 port=$2 db=$3 root=${VELKARO_ROOT:-$(pwd)} f name
  if [[ -z $(velkaro_psql "$sock" "$port" -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = '$db'") ]]; then
    velkaro_psql "$sock" "$port" -d postgres -c "CREATE DATABASE \"$db\""
  fi
  velkaro_psql "$sock" "$port" -d "$db" -c \
    "CREATE SCHEMA IF NOT EXISTS velkaro_meta; CREATE TABLE IF NOT EXISTS velkaro_meta.applied (name text PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now())"
  for f in "$root"/backend/schema/*.sql; do
    name=$(basename "$f")
    if [[ -z $(velkaro_psql "$sock" "$port" -d "$db" -tAc "SELECT 1 FROM velkaro_meta.applied WHERE name = '$name'") ]]; then
      velkaro_psql "$sock" "$port" -d "$db" -1 -f "$f" -c "INSERT INTO velkaro_meta.applied (name) VALUES ('$name')" >/dev/null
    fi
  done
}

# velkaro_backend_wait URL: until the server answers (any HTTP status), at most ~15 s.
velkaro_backend_wait() {
  local url=$1
  for _ in $(seq 1 150); do
    if [[ $(curl -s -o /dev/null -w '%{http_code}' "$url/rest/v1/" 2>/dev/null) != "000" ]]; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
