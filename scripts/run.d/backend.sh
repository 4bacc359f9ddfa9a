# Sourced by scripts/run: the local backend with the demo company. The cluster, its keys and the demo
# data persist in the folder velkaro_backend_home names; the schema files not applied yet are applied at each
# start, the demo seed only once.
# shellcheck source=/dev/null
source backend/scripts/cluster.sh

velkaro_backend_run_setup() {
  local bin=build/release/bin/velkaro-backend
  local home
  home=$(velkaro_backend_home)
  local pg_port api_port
  mkdir -p "$home"
  chmod 755 "$home"
  # Keys are made once and kept readable by this user only.
  umask_saved=$(umask)
  umask 077
  [[ -s $home/jwt_secret ]] || velkaro_random_secret 48 >"$home/jwt_secret"
  [[ -s $home/public_key ]] || echo "sb_publishable_$(velkaro_random_secret 24)" >"$home/public_key"
  umask "$umask_saved"
  chmod 600 "$home/jwt_secret" "$home/public_key"

  if [[ ! -s $home/data/PG_VERSION ]]; then
    velkaro_pg_init "$home/data"
  fi
  # One local backend per data folder: a second scripts/run would fight the first over its cluster.
  if velkaro_as_owner "$velkaro_pg_bin/pg_ctl" -D "$home/data" status >/dev/null 2>&1; then
    echo "run: the local backend in $home is already running (another scripts/run?)." >&2
    echo "run: close that application first; its backend log is $home/backend.log" >&2
    return 1
  fi
  pg_port=$(velkaro_free_port)
  velkaro_pg_start "$home/data" "$home/sock" "$pg_port" "$home/postgres.log"
  services=("$(velkaro_pg_stop_cmd "$home/data")" "${services[@]}")
  VELKARO_ROOT=$(pwd) velkaro_pg_migrate "$home/sock" "$pg_port" velkaro
  if [[ ! -e $home/demo_seeded ]]; then
    velkaro_psql "$home/sock" "$pg_port" -d velkaro -f backend/seed/demo.sql >/dev/null
    touch "$home/demo_seeded"
  fi

  api_port=${VELKARO_BACKEND_PORT:-$(velkaro_free_port)}
  VELKARO_BACKEND_PORT=$api_port \
    VELKARO_BACKEND_DB="host=$home/sock port=$pg_port dbname=velkaro user=authenticator" \
    VELKARO_BACKEND_JWT_SECRET_FILE=$home/jwt_secret VELKARO_BACKEND_PUBLIC_KEY_FILE=$home/public_key \
    VELKARO_BACKEND_DATA_DIR="$home/files" \
    "$bin" >"$home/backend.log" 2>&1 &
  local pid=$!
  services=("kill $pid 2>/dev/null; wait $pid 2>/dev/null" "${services[@]}")
  if ! velkaro_backend_wait "http://127.0.0.1:$api_port"; then
    echo "run.d/backend: velkaro-backend did not start:" >&2
    cat "$home/backend.log" >&2
    return 1
  fi
  export VELKARO_BACKEND_URL="http://127.0.0.1:$api_port"
  VELKARO_BACKEND_KEY=$(cat "$home/public_key")
  export VELKARO_BACKEND_KEY
  # The app's own database and write queue sit with the backend they sync to, apart from any other
  # checkout's or installation's.
  export VELKARO_DB_PATH=${VELKARO_DB_PATH:-$home/velkaro.db}
  echo "run: local backend at $VELKARO_BACKEND_URL (data in $home)"
  echo "run: demo sign-in:"
  sed -n 's/^-- login: /run:   /p' backend/seed/demo.sql
}

velkaro_backend_run_setup
