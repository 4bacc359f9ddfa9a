# Sourced by scripts/run after run.d/backend.sh: hands the local backend's token secret to the sign-in
# functions, adds the demo owner's credential once, and prints the owner's demo sign-in.
velkaro_signin_run_setup() {
  local home
  home=$(velkaro_backend_home)
  local socket port
  [[ -s $home/jwt_secret ]] || return 0
  socket=$(find "$home/sock" -maxdepth 1 -name '.s.PGSQL.*' ! -name '*.lock' 2>/dev/null | head -n 1)
  if [[ -z $socket ]]; then
    echo "run.d/signin: the local database is not running; sign-in will fail" >&2
    return 0
  fi
  port=${socket##*.}
  VELKARO_SIGNIN_SECRET=$(cat "$home/jwt_secret") velkaro_psql "$home/sock" "$port" -d velkaro >/dev/null <<'SQL'
\getenv secret VELKARO_SIGNIN_SECRET
INSERT INTO velkaro_private.settings (key, value) VALUES ('jwt_secret', :'secret')
  ON CONFLICT (key) DO UPDATE SET value = excluded.value;
SQL
  if [[ ! -e $home/demo_owner_seeded ]]; then
    velkaro_psql "$home/sock" "$port" -d velkaro -f backend/seed/010_demo_owner.sql >/dev/null
    touch "$home/demo_owner_seeded"
  fi
  sed -n 's/^-- login: /run:   /p' backend/seed/010_demo_owner.sql
}

velkaro_signin_run_setup
