# Sourced by scripts/test: a throwaway PostgreSQL cluster with the schema and the demo company, and
# velkaro-backend in front of it, both on loopback. Exports what the backend tests read.
# shellcheck source=/dev/null
source backend/scripts/cluster.sh

velkaro_backend_test_setup() {
  local bin=${VELKARO_BUILD_DIR:-build/dev}/bin/velkaro-backend
  if [[ ! -x $bin ]]; then
    echo "test.d/backend: $bin not built; backend tests will skip" >&2
    return 0
  fi
  local dir pg_port api_port secret key
  dir=$(mktemp -d /tmp/velkaro-backend-test.XXXXXX)
  chmod 755 "$dir"
  # Stop commands are stacked: the last started stops first.
  services=("rm -rf '$dir'" "${services[@]}")
  pg_port=$(velkaro_free_port)
  velkaro_pg_init "$dir/data"
  velkaro_pg_start "$dir/data" "$dir/sock" "$pg_port" "$dir/postgres.log"
  services=("$(velkaro_pg_stop_cmd "$dir/data")" "${services[@]}")
  VELKARO_ROOT=$(pwd) velkaro_pg_migrate "$dir/sock" "$pg_port" velkaro
  velkaro_psql "$dir/sock" "$pg_port" -d velkaro -f backend/seed/demo.sql >/dev/null

  # Every test program reaches the one backend from 127.0.0.1, several at once with their realtime
  # sockets: the cap per address is raised for the run (the hostile-input test fills it on purpose).
  export VELKARO_TEST_CONNECTIONS_PER_ADDRESS=256
  # Fresh keys for every run; nothing is built in.
  secret=$(velkaro_random_secret 48)
  key="sb_publishable_$(velkaro_random_secret 24)"
  api_port=$(velkaro_free_port)
  VELKARO_BACKEND_PORT=$api_port \
    VELKARO_BACKEND_DB="host=$dir/sock port=$pg_port dbname=velkaro user=authenticator" \
    VELKARO_BACKEND_JWT_SECRET=$secret VELKARO_BACKEND_PUBLIC_KEY=$key \
    VELKARO_BACKEND_DATA_DIR="$dir/files" VELKARO_BACKEND_TEST_HOOKS=1 \
    VELKARO_BACKEND_CONNECTIONS_PER_ADDRESS=$VELKARO_TEST_CONNECTIONS_PER_ADDRESS \
    "$bin" >"$dir/backend.log" 2>&1 &
  local pid=$!
  services=("kill $pid 2>/dev/null; wait $pid 2>/dev/null" "${services[@]}")
  if ! velkaro_backend_wait "http://127.0.0.1:$api_port"; then
    echo "test.d/backend: velkaro-backend did not start:" >&2
    cat "$dir/backend.log" >&2
    return 1
  fi
  export VELKARO_TEST_BACKEND_URL="http://127.0.0.1:$api_port"
  export VELKARO_TEST_BACKEND_KEY=$key
  export VELKARO_TEST_JWT_SECRET=$secret
  export VELKARO_TEST_PG_URI="postgresql:///velkaro?host=$dir/sock&port=$pg_port&user=postgres"
  echo "test.d/backend: PostgreSQL on $pg_port, velkaro-backend on $VELKARO_TEST_BACKEND_URL"
}

velkaro_backend_test_setup
