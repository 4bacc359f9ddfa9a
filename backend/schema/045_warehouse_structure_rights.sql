-- Changing the warehouse structure (warehouses and their groups) needs the owner, an employee without a
-- role (full access) or a role holding the settings permission. Reading stays open to the whole company.
-- A token of an employee who is gone or deactivated no longer changes anything.

CREATE FUNCTION auth.may_edit_warehouses() RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
    SELECT coalesce(auth.jwt() ->> 'employee_id', '') = 'owner-' || coalesce(auth.company_id(), '')
        OR EXISTS (
            SELECT 1
            FROM public.employees e
            LEFT JOIN public.roles r ON r.id = e.role_id
            WHERE e.id = auth.jwt() ->> 'employee_id'
              AND e.company_id = auth.company_id()
              AND coalesce(e.is_active, true)
              AND (e.role_id IS NULL OR 'settings' = ANY (coalesce(r.permissions, '{}'::text[]))))
$$;

REVOKE ALL ON FUNCTION auth.may_edit_warehouses() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.may_edit_warehouses() TO authenticated, service_role;

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['warehouses', 'warehouse_groups'] LOOP
        EXECUTE format('CREATE POLICY structure_insert ON public.%I AS RESTRICTIVE FOR INSERT TO authenticated '
                       'WITH CHECK (auth.may_edit_warehouses())', t);
        EXECUTE format('CREATE POLICY structure_update ON public.%I AS RESTRICTIVE FOR UPDATE TO authenticated '
                       'USING (auth.may_edit_warehouses()) WITH CHECK (auth.may_edit_warehouses())', t);
        EXECUTE format('CREATE POLICY structure_delete ON public.%I AS RESTRICTIVE FOR DELETE TO authenticated '
                       'USING (auth.may_edit_warehouses())', t);
    END LOOP;
END
$$;
