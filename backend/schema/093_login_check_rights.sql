-- Whether a login is taken is told only to sessions that may edit staff (or have full access): it is
-- asked when an employee is saved. A session without that right (a cashier's) could otherwise probe
-- which logins exist, those of employees without a role included, which it may not even read.
CREATE OR REPLACE FUNCTION public.is_login_taken(p_login text) RETURNS boolean
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_permissions text[] := velkaro_private.caller_permissions();
BEGIN
    IF v_permissions IS NOT NULL AND NOT ('employees' = ANY (v_permissions)) THEN
        RAISE EXCEPTION 'checking logins needs the employees permission' USING ERRCODE = '42501';
    END IF;
    RETURN EXISTS (SELECT 1 FROM public.employees e WHERE e.pin_code = p_login AND e.company_id = auth.company_id());
END
$$;
