-- The company of the calling token is read once per statement, not once per row. A policy written as
-- "company_id = auth.company_id()" inlines the function, so every row it filters parsed the token's
-- claims from text again: on a page of 50 000 products that was most of the statement's own time.
-- Wrapped in a sub-select the value is computed once, before the scan; what the policy lets through
-- is unchanged (the claims are fixed for the statement). Later tables write the sub-select directly.

DO $$
DECLARE
    p record;
    v_per_row constant text := '^\((\w+) = auth\.company_id\(\)\)$';
    v_column text;
BEGIN
    FOR p IN
        SELECT schemaname, tablename, policyname, qual, with_check FROM pg_policies
        WHERE qual ~ v_per_row OR with_check ~ v_per_row
    LOOP
        v_column := substring(p.qual FROM v_per_row);
        IF v_column IS NOT NULL THEN
            EXECUTE format('ALTER POLICY %I ON %I.%I USING (%I = (SELECT auth.company_id()))',
                           p.policyname, p.schemaname, p.tablename, v_column);
        END IF;
        v_column := substring(p.with_check FROM v_per_row);
        IF v_column IS NOT NULL THEN
            EXECUTE format('ALTER POLICY %I ON %I.%I WITH CHECK (%I = (SELECT auth.company_id()))',
                           p.policyname, p.schemaname, p.tablename, v_column);
        END IF;
    END LOOP;
END
$$;
