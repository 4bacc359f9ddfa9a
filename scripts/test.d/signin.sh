# Sourced by scripts/test after test.d/backend.sh: hands the run's token secret to the sign-in
# functions of the test database and adds the demo owner's credential.
velkaro_signin_test_setup() {
  [[ -n ${VELKARO_TEST_PG_URI:-} && -n ${VELKARO_TEST_JWT_SECRET:-} ]] || return 0
  # The secret reaches psql through its environment, never on a command line.
  VELKARO_SIGNIN_SECRET=$VELKARO_TEST_JWT_SECRET psql -X -q -v ON_ERROR_STOP=1 "$VELKARO_TEST_PG_URI" \
    >/dev/null <<'SQL'
\getenv secret VELKARO_SIGNIN_SECRET
INSERT INTO velkaro_private.settings (key, value) VALUES ('jwt_secret', :'secret')
  ON CONFLICT (key) DO UPDATE SET value = excluded.value;
SQL
  psql -X -q -v ON_ERROR_STOP=1 "$VELKARO_TEST_PG_URI" -f backend/seed/010_demo_owner.sql >/dev/null
}

velkaro_signin_test_setup
