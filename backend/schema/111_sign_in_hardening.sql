-- Sign-in limits per client address.
--
-- Anonymous sign-in is limited per client address as well as per login, so trying many logins from one
-- place locks that place out for a while. The REST server names the address of each request (setting
-- request.client_address); a hosted project's gateway names it in the forwarded-for header. Limits (rows
-- of velkaro_private.settings, optional):
--   sign_in_address_lock_failures  failures from one address, each within the lock time of the one
--                                  before, that lock the address (default 100)
--   sign_in_lock_seconds           how long the lock lasts after the last failure (as for a login, 900)

CREATE FUNCTION velkaro_private.client_address() RETURNS text
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_address text := nullif(current_setting('request.client_address', true), '');
    v_headers text;
BEGIN
    IF v_address IS NULL THEN
        v_headers := nullif(current_setting('request.headers', true), '');
        IF v_headers IS NOT NULL THEN
            v_address := nullif(trim(split_part(v_headers::jsonb ->> 'x-forwarded-for', ',', 1)), '');
        END IF;
    END IF;
    RETURN v_address;
END
$$;

CREATE FUNCTION velkaro_private.address_sign_in_allowed(p_address text) RETURNS boolean
    LANGUAGE sql STABLE
AS $$
    SELECT p_address IS NULL OR NOT EXISTS (
        SELECT 1 FROM velkaro_private.sign_in_failures f
        WHERE f.scope = 'address:' || p_address
          AND f.failures >= velkaro_private.setting_number('sign_in_address_lock_failures', 100)
          AND f.last_failure + make_interval(secs => velkaro_private.setting_number('sign_in_lock_seconds', 900))
              > now())
$$;

CREATE FUNCTION velkaro_private.record_address_failure(p_address text) RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    -- Failures further apart than the lock time start the count again.
    INSERT INTO velkaro_private.sign_in_failures AS f (scope, failures, last_failure)
    SELECT 'address:' || p_address, 1, now() WHERE p_address IS NOT NULL
    ON CONFLICT (scope) DO UPDATE SET
        failures = CASE WHEN f.last_failure + make_interval(
                                 secs => velkaro_private.setting_number('sign_in_lock_seconds', 900)) > now()
                        THEN f.failures + 1 ELSE 1 END,
        last_failure = now()
$$;

-- Employee sign-in: an active employee with exactly this login; when the employee has a role, that role's
-- PIN must match (a role without a PIN matches only an empty PIN); an employee without a role signs in
-- with the login alone. Every mismatch, and every try the limits refuse, answers null.
CREATE OR REPLACE FUNCTION public.sign_in_employee(p_login text, p_pin text) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_scope text := 'employee:' || coalesce(p_login, '');
    v_address text := velkaro_private.client_address();
    v_employee public.employees;
    v_found int;
    v_hash text;
    v_ok boolean;
BEGIN
    IF NOT velkaro_private.address_sign_in_allowed(v_address) OR NOT velkaro_private.sign_in_allowed(v_scope) THEN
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
        PERFORM velkaro_private.record_address_failure(v_address);
        RETURN NULL;
    END IF;
    PERFORM velkaro_private.record_sign_in_success(v_scope);
    RETURN velkaro_private.session_json('employee', v_employee.company_id, v_employee.id);
END
$$;
