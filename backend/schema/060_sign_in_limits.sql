-- Sign-in limits: a ledger of failed attempts per login and over all logins, a growing pause between
-- tries and a temporary lock after repeated failures. A refused try answers exactly what a wrong or
-- unknown credential answers (null, after the same hashing work), so neither the lock nor its absence
-- tells whether a login exists. Every stored secret is hashed at one cost, so the time an answer takes
-- does not tell a cheap stored hash from a missing one; an older, cheaper hash is replaced at the next
-- good sign-in.
--
-- The limits are rows of velkaro_private.settings (all optional):
--   sign_in_free_failures     failures of one login answered without a pause (default 3)
--   sign_in_pause_ms          the pause after the first failure beyond those; it doubles with every
--                             further failure (1000)
--   sign_in_lock_failures     failures of one login that lock it (10)
--   sign_in_lock_seconds      how long a lock lasts, counted from the last failure (900)
--   sign_in_overall_failures  failures over all logins within one minute above which every login
--                             pauses from its first failure (200)
-- Pauses and locks are computed when a try arrives, so changing a setting applies at once.

CREATE FUNCTION velkaro_private.setting_number(p_key text, p_default numeric) RETURNS numeric
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce((SELECT CASE WHEN s.value ~ '^\s*[0-9]+(\.[0-9]+)?\s*$' THEN s.value::numeric END
                     FROM velkaro_private.settings s WHERE s.key = p_key), p_default)
$$;

-- One row per login that failed lately ("employee:<login>", "owner:<login>").
CREATE TABLE velkaro_private.sign_in_failures (
    scope text PRIMARY KEY,
    failures integer NOT NULL DEFAULT 0,
    last_failure timestamptz NOT NULL DEFAULT now()
);

-- Failures over all logins, one row per minute.
CREATE TABLE velkaro_private.sign_in_failures_by_minute (
    minute timestamptz PRIMARY KEY,
    failures integer NOT NULL DEFAULT 0
);

-- ---- one cost for every stored secret ----

CREATE OR REPLACE FUNCTION velkaro_private.hash_cost() RETURNS integer
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT 10
$$;

CREATE OR REPLACE FUNCTION velkaro_private.hash_secret(secret text) RETURNS text
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, extensions
AS $$
    SELECT extensions.crypt(secret, extensions.gen_salt('bf', velkaro_private.hash_cost()))
$$;

CREATE OR REPLACE FUNCTION velkaro_private.secret_matches(secret text, stored_hash text) RETURNS boolean
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, extensions
AS $$
BEGIN
    IF stored_hash IS NULL THEN
        PERFORM extensions.crypt(coalesce(secret, ''), extensions.gen_salt('bf', velkaro_private.hash_cost()));
        RETURN false;
    END IF;
    RETURN extensions.crypt(coalesce(secret, ''), stored_hash) = stored_hash;
END
$$;

-- Whether a stored hash was made at another cost than the one used now.
CREATE FUNCTION velkaro_private.needs_rehash(stored_hash text) RETURNS boolean
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT stored_hash IS NOT NULL AND substr(stored_hash, 5, 2) <> lpad(velkaro_private.hash_cost()::text, 2, '0')
$$;

-- ---- the ledger ----

-- Whether a login may try now. Takes the login's ledger row for the rest of the sign-in, so parallel
-- tries of one login are counted one after another.
CREATE FUNCTION velkaro_private.sign_in_allowed(p_scope text) RETURNS boolean
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_row velkaro_private.sign_in_failures;
    v_free integer := velkaro_private.setting_number('sign_in_free_failures', 3);
    v_lock_failures integer := velkaro_private.setting_number('sign_in_lock_failures', 10);
    v_lock interval := make_interval(secs => velkaro_private.setting_number('sign_in_lock_seconds', 900));
    v_pause_ms numeric := velkaro_private.setting_number('sign_in_pause_ms', 1000);
    v_overall integer;
    v_pause interval;
BEGIN
    SELECT * INTO v_row FROM velkaro_private.sign_in_failures f WHERE f.scope = p_scope FOR UPDATE;
    IF NOT FOUND THEN
        RETURN true;
    END IF;
    IF v_row.failures >= v_lock_failures THEN
        IF v_row.last_failure + v_lock > now() THEN
            RETURN false;
        END IF;
        -- The lock is over: the login starts again from nothing.
        DELETE FROM velkaro_private.sign_in_failures f WHERE f.scope = p_scope;
        RETURN true;
    END IF;
    SELECT coalesce(sum(m.failures), 0) INTO v_overall FROM velkaro_private.sign_in_failures_by_minute m
    WHERE m.minute >= date_trunc('minute', now()) - interval '1 minute';
    IF v_overall > velkaro_private.setting_number('sign_in_overall_failures', 200) THEN
        v_free := 0;
    END IF;
    IF v_row.failures <= v_free THEN
        RETURN true;
    END IF;
    v_pause := least(make_interval(secs => v_pause_ms / 1000.0 * power(2, least(v_row.failures - v_free - 1, 20))),
                     v_lock);
    RETURN v_row.last_failure + v_pause <= now();
END
$$;

CREATE FUNCTION velkaro_private.record_sign_in_failure(p_scope text) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    INSERT INTO velkaro_private.sign_in_failures AS f (scope, failures, last_failure) VALUES (p_scope, 1, now())
    ON CONFLICT (scope) DO UPDATE SET failures = f.failures + 1, last_failure = now();
    INSERT INTO velkaro_private.sign_in_failures_by_minute AS m (minute, failures)
    VALUES (date_trunc('minute', now()), 1)
    ON CONFLICT (minute) DO UPDATE SET failures = m.failures + 1;
    -- Old entries are dropped now and then, not on every failure.
    IF random() < 0.02 THEN
        DELETE FROM velkaro_private.sign_in_failures f
        WHERE f.last_failure < now() - interval '1 day'
          AND f.last_failure + make_interval(secs => velkaro_private.setting_number('sign_in_lock_seconds', 900))
              < now();
        DELETE FROM velkaro_private.sign_in_failures_by_minute m WHERE m.minute < now() - interval '1 hour';
    END IF;
END
$$;

CREATE FUNCTION velkaro_private.record_sign_in_success(p_scope text) RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    DELETE FROM velkaro_private.sign_in_failures f WHERE f.scope = p_scope
$$;

-- ---- the sign-in functions, now within the limits ----

-- Employee sign-in: an active employee with exactly this login; when the employee has a role, that role's
-- PIN must match (a role without a PIN matches only an empty PIN); an employee without a role signs in
-- with the login alone. Every mismatch, and every try the limits refuse, answers null.
CREATE OR REPLACE FUNCTION public.sign_in_employee(p_login text, p_pin text) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_scope text := 'employee:' || coalesce(p_login, '');
    v_employee public.employees;
    v_found int;
    v_hash text;
    v_ok boolean;
BEGIN
    IF NOT velkaro_private.sign_in_allowed(v_scope) THEN
        PERFORM velkaro_private.secret_matches(p_pin, NULL);
        RETURN NULL;
    END IF;
    SELECT count(*) INTO v_found FROM public.employees e
    WHERE e.pin_code = p_login AND e.is_active AND coalesce(p_login, '') <> '';
    IF v_found <> 1 THEN
        PERFORM velkaro_private.secret_matches(p_pin, NULL);
        v_ok := false;
    ELSE
        SELECT * INTO v_employee FROM public.employees e WHERE e.pin_code = p_login AND e.is_active;
        IF v_employee.role_id IS NULL THEN
            -- The login alone opens it: the same work is spent as for a PIN.
            PERFORM velkaro_private.secret_matches(p_pin, NULL);
            v_ok := true;
        ELSIF NOT EXISTS (SELECT 1 FROM public.roles r WHERE r.id = v_employee.role_id) THEN
            PERFORM velkaro_private.secret_matches(p_pin, NULL);
            v_ok := false;
        ELSE
            SELECT p.pin_hash INTO v_hash FROM velkaro_private.role_pins p WHERE p.role_id = v_employee.role_id;
            IF v_hash IS NULL THEN
                PERFORM velkaro_private.secret_matches(p_pin, NULL);
                v_ok := coalesce(p_pin, '') = '';
            ELSE
                v_ok := velkaro_private.secret_matches(p_pin, v_hash);
                IF v_ok AND velkaro_private.needs_rehash(v_hash) THEN
                    UPDATE velkaro_private.role_pins SET pin_hash = velkaro_private.hash_secret(p_pin)
                    WHERE role_id = v_employee.role_id;
                END IF;
            END IF;
        END IF;
    END IF;
    IF NOT v_ok THEN
        PERFORM velkaro_private.record_sign_in_failure(v_scope);
        RETURN NULL;
    END IF;
    PERFORM velkaro_private.record_sign_in_success(v_scope);
    RETURN velkaro_private.session_json('employee', v_employee.company_id, v_employee.id);
END
$$;

-- Owner sign-in with the company's login and password; every mismatch and every refused try answers null.
CREATE OR REPLACE FUNCTION public.sign_in_owner(p_login text, p_password text) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_scope text := 'owner:' || coalesce(p_login, '');
    v_credential velkaro_private.owner_credentials;
BEGIN
    IF NOT velkaro_private.sign_in_allowed(v_scope) THEN
        PERFORM velkaro_private.secret_matches(p_password, NULL);
        RETURN NULL;
    END IF;
    SELECT * INTO v_credential FROM velkaro_private.owner_credentials c WHERE c.login = p_login;
    IF NOT velkaro_private.secret_matches(p_password, v_credential.password_hash) OR coalesce(p_login, '') = '' THEN
        PERFORM velkaro_private.record_sign_in_failure(v_scope);
        RETURN NULL;
    END IF;
    IF velkaro_private.needs_rehash(v_credential.password_hash) THEN
        UPDATE velkaro_private.owner_credentials SET password_hash = velkaro_private.hash_secret(p_password)
        WHERE company_id = v_credential.company_id;
    END IF;
    PERFORM velkaro_private.record_sign_in_success(v_scope);
    RETURN velkaro_private.session_json('owner', v_credential.company_id, NULL);
END
$$;

-- Whether an employee of the caller's company already uses this login. Other companies' logins are
-- not told; the unique index still keeps logins unique across all companies.
CREATE OR REPLACE FUNCTION public.is_login_taken(p_login text) RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
    SELECT EXISTS (SELECT 1 FROM public.employees e WHERE e.pin_code = p_login AND e.company_id = auth.company_id())
$$;
