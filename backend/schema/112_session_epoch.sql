-- A session ends for good when its employee is switched off: switching him on again does not bring
-- back the tokens issued before. Each employee has a session epoch that grows whenever he is switched
-- off or deleted; a token carries the epoch it was issued in and is valid only while it is current.
-- Tokens without an epoch (issued before this file) count as epoch 0, the epoch of an employee never
-- switched off. The epochs live apart from the employee rows, which devices copy.

CREATE TABLE velkaro_private.session_epochs (
    employee_id text PRIMARY KEY,
    epoch integer NOT NULL DEFAULT 0
);
REVOKE ALL ON velkaro_private.session_epochs FROM PUBLIC;

CREATE FUNCTION velkaro_private.session_epoch(p_employee_id text) RETURNS integer
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce((SELECT s.epoch FROM velkaro_private.session_epochs s WHERE s.employee_id = p_employee_id), 0)
$$;

CREATE FUNCTION velkaro_private.end_employee_sessions() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    INSERT INTO velkaro_private.session_epochs AS s (employee_id, epoch) VALUES (OLD.id, 1)
    ON CONFLICT (employee_id) DO UPDATE SET epoch = s.epoch + 1;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION velkaro_private.end_employee_sessions() FROM PUBLIC;

CREATE TRIGGER end_sessions_on_switch_off AFTER UPDATE OF is_active ON public.employees
    FOR EACH ROW WHEN (OLD.is_active IS DISTINCT FROM false AND NEW.is_active IS DISTINCT FROM true)
    EXECUTE FUNCTION velkaro_private.end_employee_sessions();
CREATE TRIGGER end_sessions_on_delete AFTER DELETE ON public.employees
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.end_employee_sessions();

-- Every token of an employee is signed with his current epoch.
CREATE OR REPLACE FUNCTION velkaro_private.sign_token(claims jsonb) RETURNS text
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog, extensions
AS $$
DECLARE
    signing_input text;
BEGIN
    IF claims ? 'employee_id' AND NOT starts_with(claims ->> 'employee_id', 'owner-') THEN
        claims := claims || jsonb_build_object('epoch', velkaro_private.session_epoch(claims ->> 'employee_id'));
    END IF;
    signing_input := velkaro_private.base64url(convert_to('{"alg":"HS256","typ":"JWT"}', 'UTF8')) || '.' ||
                     velkaro_private.base64url(convert_to(claims::text, 'UTF8'));
    RETURN signing_input || '.' ||
           velkaro_private.base64url(extensions.hmac(convert_to(signing_input, 'UTF8'),
                                                     convert_to(velkaro_private.jwt_secret(), 'UTF8'), 'sha256'));
END
$$;

CREATE OR REPLACE FUNCTION auth.session_valid() RETURNS boolean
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
              AND coalesce(auth.jwt() ->> 'epoch', '0') = velkaro_private.session_epoch(e.id)::text
              AND (e.role_id IS NULL OR EXISTS (SELECT 1 FROM public.roles r WHERE r.id = e.role_id))
              AND (auth.jwt() ->> 'role_id' IS NULL
                   OR EXISTS (SELECT 1 FROM public.roles r WHERE r.id = auth.jwt() ->> 'role_id')))
    END
$$;
