-- Sign-in: credentials are checked here, never on the device. Role PINs and owner passwords live only
-- as salted hashes in the velkaro_private schema, which no API role can reach; the functions below are
-- the only way in. A successful sign-in answers the session and a signed session token (HS256) whose
-- claims the row-level policies read.

CREATE SCHEMA IF NOT EXISTS velkaro_private;
REVOKE ALL ON SCHEMA velkaro_private FROM PUBLIC;

-- Settings the functions need; the token secret is written here by the scripts that start the backend
-- (never from the repository).
CREATE TABLE velkaro_private.settings (
    key text PRIMARY KEY,
    value text NOT NULL
);

CREATE TABLE velkaro_private.role_pins (
    role_id text PRIMARY KEY,
    pin_hash text NOT NULL
);

-- The owner of a company signs in with a login of the company and a password.
CREATE TABLE velkaro_private.owner_credentials (
    company_id text PRIMARY KEY REFERENCES public.companies (id) ON DELETE CASCADE,
    login text NOT NULL UNIQUE,
    password_hash text NOT NULL
);

-- Employee logins are looked up across all companies, so they must be unique across all of them.
CREATE UNIQUE INDEX employees_login_unique ON public.employees (pin_code)
    WHERE pin_code IS NOT NULL AND pin_code <> '';

CREATE FUNCTION velkaro_private.is_password_hash(value text) RETURNS boolean
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT value ~ '^\$2[abxy]\$[0-9]{2}\$[./A-Za-z0-9]{53}$'
$$;

CREATE FUNCTION velkaro_private.hash_secret(secret text) RETURNS text
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, extensions
AS $$
    SELECT extensions.crypt(secret, extensions.gen_salt('bf', 10))
$$;

-- Compares a secret with a stored hash. Without a hash it still spends the same work, so a missing
-- account cannot be told apart from a wrong secret by the time the answer takes.
CREATE FUNCTION velkaro_private.secret_matches(secret text, stored_hash text) RETURNS boolean
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, extensions
AS $$
BEGIN
    IF stored_hash IS NULL THEN
        PERFORM extensions.crypt(coalesce(secret, ''), extensions.gen_salt('bf', 10));
        RETURN false;
    END IF;
    RETURN extensions.crypt(coalesce(secret, ''), stored_hash) = stored_hash;
END
$$;

-- ---- tokens ----

CREATE FUNCTION velkaro_private.jwt_secret() RETURNS text
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    secret text;
BEGIN
    SELECT value INTO secret FROM velkaro_private.settings WHERE key = 'jwt_secret';
    IF secret IS NULL THEN
        secret := nullif(current_setting('app.jwt_secret', true), '');
    END IF;
    IF secret IS NULL OR length(secret) < 32 THEN
        RAISE EXCEPTION 'sign-in is not configured: no token secret';
    END IF;
    RETURN secret;
END
$$;

CREATE FUNCTION velkaro_private.base64url(data bytea) RETURNS text
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT translate(encode(data, 'base64'), E'+/=\n', '-_')
$$;

CREATE FUNCTION velkaro_private.sign_token(claims jsonb) RETURNS text
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog, extensions
AS $$
DECLARE
    signing_input text;
BEGIN
    signing_input := velkaro_private.base64url(convert_to('{"alg":"HS256","typ":"JWT"}', 'UTF8')) || '.' ||
                     velkaro_private.base64url(convert_to(claims::text, 'UTF8'));
    RETURN signing_input || '.' ||
           velkaro_private.base64url(extensions.hmac(convert_to(signing_input, 'UTF8'),
                                                     convert_to(velkaro_private.jwt_secret(), 'UTF8'), 'sha256'));
END
$$;

-- How long a session token stays valid; a device that is online renews it at every start.
CREATE FUNCTION velkaro_private.session_ttl_seconds() RETURNS bigint
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT 7 * 24 * 3600::bigint
$$;

-- ---- the session answered to a device ----

-- The ids an employee's allowed_warehouses text names (braces and blanks ignored); empty means all.
CREATE FUNCTION velkaro_private.allowed_ids(allowed text) RETURNS text[]
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT coalesce(array_agg(trim(part)) FILTER (WHERE trim(part) <> ''), '{}')
    FROM unnest(string_to_array(translate(coalesce(allowed, ''), '{}', ''), ',')) AS part
$$;

-- company, employee (none for the owner), role without its PIN (none: owner, or an employee without a
-- role), the warehouses the employee may enter (by name) and a fresh token.
CREATE FUNCTION velkaro_private.session_json(p_mode text, p_company_id text, p_employee_id text)
    RETURNS jsonb
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_employee public.employees;
    v_company jsonb;
    v_role jsonb;
    v_allowed text[] := '{}';
    v_warehouses jsonb;
    v_now bigint := extract(epoch FROM now())::bigint;
    v_expires bigint := v_now + velkaro_private.session_ttl_seconds();
    v_subject text;
BEGIN
    SELECT to_jsonb(c) INTO v_company FROM public.companies c WHERE c.id = p_company_id;
    IF p_mode = 'employee' THEN
        SELECT * INTO v_employee FROM public.employees e WHERE e.id = p_employee_id;
        v_allowed := velkaro_private.allowed_ids(v_employee.allowed_warehouses);
        IF v_employee.role_id IS NOT NULL THEN
            SELECT to_jsonb(r) - 'pin_code' INTO v_role FROM public.roles r WHERE r.id = v_employee.role_id;
        END IF;
        v_subject := v_employee.id;
    ELSE
        v_subject := 'owner-' || p_company_id;
    END IF;
    SELECT coalesce(jsonb_agg(to_jsonb(w) ORDER BY w.name), '[]'::jsonb) INTO v_warehouses
    FROM public.warehouses w
    WHERE w.organization_id = p_company_id AND (cardinality(v_allowed) = 0 OR w.id = ANY (v_allowed));
    RETURN jsonb_build_object(
        'mode', p_mode,
        'company', v_company,
        'employee', CASE WHEN p_mode = 'employee' THEN to_jsonb(v_employee) END,
        'role', v_role,
        'warehouses', v_warehouses,
        'token', velkaro_private.sign_token(jsonb_build_object(
            'role', 'authenticated', 'company_id', p_company_id, 'employee_id', v_subject,
            'iat', v_now, 'exp', v_expires)),
        'expires_at', v_expires);
END
$$;

-- ---- functions of the REST interface ----

-- Employee sign-in: an active employee with exactly this login; when the employee has a role, that role's
-- PIN must match (a role without a PIN matches only an empty PIN); an employee without a role signs in
-- with the login alone. Every mismatch answers null.
CREATE FUNCTION public.sign_in_employee(p_login text, p_pin text) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_employee public.employees;
    v_found int;
    v_hash text;
    v_ok boolean;
BEGIN
    SELECT count(*) INTO v_found FROM public.employees e
    WHERE e.pin_code = p_login AND e.is_active AND coalesce(p_login, '') <> '';
    IF v_found <> 1 THEN
        PERFORM velkaro_private.secret_matches(p_pin, NULL);
        RETURN NULL;
    END IF;
    SELECT * INTO v_employee FROM public.employees e WHERE e.pin_code = p_login AND e.is_active;
    IF v_employee.role_id IS NULL THEN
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
        END IF;
    END IF;
    IF NOT v_ok THEN
        RETURN NULL;
    END IF;
    RETURN velkaro_private.session_json('employee', v_employee.company_id, v_employee.id);
END
$$;

-- Owner sign-in with the company's login and password; every mismatch answers null.
CREATE FUNCTION public.sign_in_owner(p_login text, p_password text) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_credential velkaro_private.owner_credentials;
BEGIN
    SELECT * INTO v_credential FROM velkaro_private.owner_credentials c WHERE c.login = p_login;
    IF coalesce(p_login, '') = '' OR NOT velkaro_private.secret_matches(p_password, v_credential.password_hash) THEN
        RETURN NULL;
    END IF;
    RETURN velkaro_private.session_json('owner', v_credential.company_id, NULL);
END
$$;

-- The current session of the calling token, with a renewed token: null when the employee is no longer
-- active, has left the company, or the owner's company is gone.
CREATE FUNCTION public.refresh_session() RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_company text := auth.company_id();
    v_subject text := auth.jwt() ->> 'employee_id';
    v_employee public.employees;
BEGIN
    IF auth.role() IS DISTINCT FROM 'authenticated' OR v_company IS NULL OR v_subject IS NULL THEN
        RETURN NULL;
    END IF;
    IF v_subject = 'owner-' || v_company THEN
        IF NOT EXISTS (SELECT 1 FROM velkaro_private.owner_credentials c WHERE c.company_id = v_company) THEN
            RETURN NULL;
        END IF;
        RETURN velkaro_private.session_json('owner', v_company, NULL);
    END IF;
    SELECT * INTO v_employee FROM public.employees e WHERE e.id = v_subject;
    IF v_employee.id IS NULL OR NOT v_employee.is_active OR v_employee.company_id IS DISTINCT FROM v_company
       OR (v_employee.role_id IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM public.roles r WHERE r.id = v_employee.role_id)) THEN
        RETURN NULL;
    END IF;
    RETURN velkaro_private.session_json('employee', v_company, v_employee.id);
END
$$;

-- Whether any employee of any company already uses this login.
CREATE FUNCTION public.is_login_taken(p_login text) RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
    SELECT EXISTS (SELECT 1 FROM public.employees e WHERE e.pin_code = p_login)
$$;

-- Sets (or, with an empty PIN, removes) the PIN of a role of the caller's company.
CREATE FUNCTION public.set_role_pin(p_role_id text, p_pin text) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM public.roles r WHERE r.id = p_role_id AND r.company_id = auth.company_id()) THEN
        RAISE EXCEPTION 'role not found' USING ERRCODE = 'P0002';
    END IF;
    IF coalesce(p_pin, '') = '' THEN
        DELETE FROM velkaro_private.role_pins WHERE role_id = p_role_id;
    ELSE
        INSERT INTO velkaro_private.role_pins (role_id, pin_hash)
        VALUES (p_role_id, velkaro_private.hash_secret(p_pin))
        ON CONFLICT (role_id) DO UPDATE SET pin_hash = excluded.pin_hash;
    END IF;
END
$$;

REVOKE ALL ON FUNCTION public.sign_in_employee(text, text), public.sign_in_owner(text, text),
    public.refresh_session(), public.is_login_taken(text), public.set_role_pin(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.sign_in_employee(text, text), public.sign_in_owner(text, text)
    TO anon, authenticated, service_role;
GRANT EXECUTE ON FUNCTION public.refresh_session(), public.is_login_taken(text), public.set_role_pin(text, text)
    TO authenticated, service_role;

-- ---- PINs written through the table never rest in it ----

-- A PIN written into roles.pin_code (by a role editor's upsert, or a seed with a ready hash) is moved,
-- hashed, into the private table and the column is left empty, so no read or realtime change carries it.
-- An empty value keeps the PIN the role has.
CREATE FUNCTION velkaro_private.divert_role_pin() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    IF coalesce(NEW.pin_code, '') <> '' THEN
        INSERT INTO velkaro_private.role_pins (role_id, pin_hash)
        VALUES (NEW.id, CASE WHEN velkaro_private.is_password_hash(NEW.pin_code) THEN NEW.pin_code
                             ELSE velkaro_private.hash_secret(NEW.pin_code) END)
        ON CONFLICT (role_id) DO UPDATE SET pin_hash = excluded.pin_hash;
    END IF;
    NEW.pin_code := NULL;
    RETURN NEW;
END
$$;

CREATE TRIGGER divert_pin BEFORE INSERT OR UPDATE ON public.roles
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.divert_role_pin();

CREATE FUNCTION velkaro_private.forget_role_pin() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    DELETE FROM velkaro_private.role_pins WHERE role_id = OLD.id;
    RETURN OLD;
END
$$;

CREATE TRIGGER forget_pin AFTER DELETE ON public.roles
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.forget_role_pin();

-- PINs already in the table (hashed or not) move out the same way.
UPDATE public.roles SET pin_code = pin_code WHERE coalesce(pin_code, '') <> '';

-- The owner's credential, for seeds and administration over a direct connection.
CREATE FUNCTION velkaro_private.set_owner_credential(p_company_id text, p_login text, p_password text)
    RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    INSERT INTO velkaro_private.owner_credentials (company_id, login, password_hash)
    VALUES (p_company_id, p_login, velkaro_private.hash_secret(p_password))
    ON CONFLICT (company_id) DO UPDATE SET login = excluded.login, password_hash = excluded.password_hash
$$;
