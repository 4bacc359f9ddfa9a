-- An ended session (its employee switched off, deleted or moved, its role deleted) sees nothing and
-- writes nothing. The restrictive session_valid policy was given to the tables that existed then, so
-- service_requests, made later, still showed its rows, and their changes over realtime, to an ended
-- session of its company. Every table of the public schema gets the policy now, and a table made later
-- gets it as it is created (as it gets its realtime trigger), so a later file does not add it itself.

CREATE FUNCTION velkaro_private.add_session_policy(target regclass) RETURNS void
    LANGUAGE plpgsql
AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_policy p WHERE p.polrelid = target AND p.polname = 'session_valid') THEN
        -- The sub-select is evaluated once per statement, not once per row.
        EXECUTE format('CREATE POLICY session_valid ON %s AS RESTRICTIVE FOR ALL TO authenticated '
                       'USING ((SELECT auth.session_valid())) WITH CHECK ((SELECT auth.session_valid()))',
                       target);
    END IF;
END
$$;
REVOKE ALL ON FUNCTION velkaro_private.add_session_policy(regclass) FROM PUBLIC;

SELECT velkaro_private.add_session_policy(format('public.%I', t.tablename)::regclass)
FROM pg_tables t WHERE t.schemaname = 'public';

CREATE FUNCTION velkaro_private.add_session_policy_to_new_tables() RETURNS event_trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM velkaro_private.add_session_policy(c.objid::regclass)
    FROM pg_event_trigger_ddl_commands() c
    WHERE c.command_tag = 'CREATE TABLE' AND c.schema_name = 'public';
END
$$;

CREATE EVENT TRIGGER velkaro_session_policy_new_tables ON ddl_command_end
    WHEN TAG IN ('CREATE TABLE')
    EXECUTE FUNCTION velkaro_private.add_session_policy_to_new_tables();
