-- Warehouse rights: an employee whose allowed_warehouses names some warehouses reads and writes the
-- rows bound to a warehouse only in those (an empty list means all; the owner, an employee without such
-- a list and the service role are not limited). Rows bound to no warehouse stay company-wide. Line
-- tables follow their parent, whose policy decides. A transfer belongs to both of its warehouses.
-- Realtime decides with the same policies, so changes of other warehouses are not sent either.

-- The warehouses the calling session may use; null means all.
CREATE FUNCTION auth.allowed_warehouses() RETURNS text[]
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_company text := auth.company_id();
    v_subject text := auth.jwt() ->> 'employee_id';
    v_allowed text[];
BEGIN
    IF auth.role() IS DISTINCT FROM 'authenticated' OR v_subject IS NULL OR v_subject = 'owner-' || v_company THEN
        RETURN NULL;
    END IF;
    SELECT velkaro_private.allowed_ids(e.allowed_warehouses) INTO v_allowed
    FROM public.employees e WHERE e.id = v_subject AND e.company_id = v_company;
    -- No such employee: the session check refuses him anyway; here he may use no warehouse.
    IF NOT FOUND THEN
        RETURN '{}';
    END IF;
    RETURN CASE WHEN cardinality(v_allowed) = 0 THEN NULL ELSE v_allowed END;
END
$$;
REVOKE ALL ON FUNCTION auth.allowed_warehouses() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.allowed_warehouses() TO authenticated, service_role;

DO $$
DECLARE
    t text;
    -- The sub-selects are evaluated once per statement, not once per row.
    v_rule constant text := '(warehouse_id IS NULL OR (SELECT auth.allowed_warehouses()) IS NULL '
                            'OR warehouse_id = ANY ((SELECT auth.allowed_warehouses())::text[]))';
BEGIN
    FOREACH t IN ARRAY ARRAY['products', 'sales', 'arrivals', 'audits', 'write_offs', 'employee_expenses'] LOOP
        EXECUTE format('CREATE POLICY warehouse_rights ON public.%I AS RESTRICTIVE FOR ALL TO authenticated '
                       'USING %s WITH CHECK %s', t, v_rule, v_rule);
    END LOOP;
END
$$;

CREATE POLICY warehouse_rights ON public.transfers AS RESTRICTIVE FOR ALL TO authenticated
    USING ((SELECT auth.allowed_warehouses()) IS NULL
           OR from_warehouse_id = ANY ((SELECT auth.allowed_warehouses())::text[])
           OR to_warehouse_id = ANY ((SELECT auth.allowed_warehouses())::text[]))
    WITH CHECK ((SELECT auth.allowed_warehouses()) IS NULL
                OR from_warehouse_id = ANY ((SELECT auth.allowed_warehouses())::text[])
                OR to_warehouse_id = ANY ((SELECT auth.allowed_warehouses())::text[]));
