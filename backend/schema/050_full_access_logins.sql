-- An employee without a role signs in with his login alone, so that login is a full-access key: only
-- sessions with full access (the owner, or an employee without a role) may read such rows. Everybody
-- still reads his own row and the rows of employees with a role.

-- Whether the calling session has full access; the policy runs as the caller, who cannot reach the
-- private schema himself.
CREATE FUNCTION auth.has_full_access() RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
    SELECT velkaro_private.caller_permissions() IS NULL
$$;
REVOKE ALL ON FUNCTION auth.has_full_access() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.has_full_access() TO authenticated, service_role;

CREATE POLICY full_access_rows ON public.employees AS RESTRICTIVE FOR SELECT TO authenticated
    USING (role_id IS NOT NULL OR id = auth.jwt() ->> 'employee_id' OR auth.has_full_access());
