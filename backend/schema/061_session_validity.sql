-- A session token stays usable only while what it was issued for stands: the employee exists, is active
-- and belongs to the token's company, and his role (and the role the token names) still exists; an
-- owner's token needs the company's owner credential. Deactivating or deleting an employee, deleting a
-- role or removing the owner's credential ends those sessions at the next request.
--
-- Two places enforce it: a restrictive policy on every table (reads see nothing, writes are refused),
-- and the request check below, which the REST server runs before each request so the device learns
-- with HTTP 401 that it must sign in again. A hosted project runs the same check through the setting
-- of its REST server made at the end of this file.

CREATE FUNCTION auth.session_valid() RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
    SELECT CASE
        WHEN auth.role() IS DISTINCT FROM 'authenticated' THEN true
        WHEN auth.company_id() IS NULL OR auth.jwt() ->> 'employee_id' IS NULL THEN false
        WHEN auth.jwt() ->> 'employee_id' = 'owner-' || auth.company_id() THEN
            EXISTS (SELECT 1 FROM velkaro_private.owner_credentials c WHERE c.company_id = auth.company_id())
        ELSE EXISTS (
            SELECT 1 FROM public.employees e
            WHERE e.id = auth.jwt() ->> 'employee_id'
              AND e.company_id = auth.company_id()
              AND e.is_active
              AND (e.role_id IS NULL OR EXISTS (SELECT 1 FROM public.roles r WHERE r.id = e.role_id))
              AND (auth.jwt() ->> 'role_id' IS NULL
                   OR EXISTS (SELECT 1 FROM public.roles r WHERE r.id = auth.jwt() ->> 'role_id')))
    END
$$;
REVOKE ALL ON FUNCTION auth.session_valid() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.session_valid() TO anon, authenticated, service_role;

-- Runs before every REST request; an ended session answers 401.
CREATE FUNCTION auth.check_request() RETURNS void
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    IF auth.role() = 'authenticated' AND NOT auth.session_valid() THEN
        RAISE SQLSTATE 'PT401' USING MESSAGE = 'The session has ended', HINT = 'Sign in again.';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION auth.check_request() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.check_request() TO anon, authenticated, service_role;

DO $$
DECLARE
    t text;
BEGIN
    FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' LOOP
        -- The sub-select is evaluated once per statement, not once per row.
        EXECUTE format('CREATE POLICY session_valid ON public.%I AS RESTRICTIVE FOR ALL TO authenticated '
                       'USING ((SELECT auth.session_valid())) WITH CHECK ((SELECT auth.session_valid()))', t);
    END LOOP;
END
$$;

CREATE POLICY session_valid ON storage.objects AS RESTRICTIVE FOR ALL TO authenticated
    USING ((SELECT auth.session_valid())) WITH CHECK ((SELECT auth.session_valid()));

-- The token names the employee's role, so deleting that role ends the session even when the employee
-- row is changed afterwards.
CREATE OR REPLACE FUNCTION velkaro_private.session_json(p_mode text, p_company_id text, p_employee_id text)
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
    v_claims jsonb;
BEGIN
    SELECT to_jsonb(c) INTO v_company FROM public.companies c WHERE c.id = p_company_id;
    v_claims := jsonb_build_object('role', 'authenticated', 'company_id', p_company_id, 'iat', v_now,
                                   'exp', v_expires);
    IF p_mode = 'employee' THEN
        SELECT * INTO v_employee FROM public.employees e WHERE e.id = p_employee_id;
        v_allowed := velkaro_private.allowed_ids(v_employee.allowed_warehouses);
        IF v_employee.role_id IS NOT NULL THEN
            SELECT to_jsonb(r) - 'pin_code' INTO v_role FROM public.roles r WHERE r.id = v_employee.role_id;
            v_claims := v_claims || jsonb_build_object('role_id', v_employee.role_id);
        END IF;
        v_claims := v_claims || jsonb_build_object('employee_id', v_employee.id);
    ELSE
        v_claims := v_claims || jsonb_build_object('employee_id', 'owner-' || p_company_id);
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
        'token', velkaro_private.sign_token(v_claims),
        'expires_at', v_expires);
END
$$;

-- The current session of the calling token with a renewed token, or null when it has ended.
CREATE OR REPLACE FUNCTION public.refresh_session() RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_company text := auth.company_id();
    v_subject text := auth.jwt() ->> 'employee_id';
BEGIN
    IF auth.role() IS DISTINCT FROM 'authenticated' OR NOT auth.session_valid() THEN
        RETURN NULL;
    END IF;
    IF v_subject = 'owner-' || v_company THEN
        RETURN velkaro_private.session_json('owner', v_company, NULL);
    END IF;
    RETURN velkaro_private.session_json('employee', v_company, v_subject);
END
$$;

-- The hosted REST server runs the request check when told so through its role's setting.
ALTER ROLE authenticator SET pgrst.db_pre_request = 'auth.check_request';
NOTIFY pgrst, 'reload config';
