-- Limits of the API roles, what the REST server needs to notice schema changes, and the one query in
-- which the realtime service decides who may see a row change.

-- Time limits: a request that runs too long, or waits too long for a row another transaction holds,
-- is ended with an error instead of holding a connection. The REST server applies the limits of the
-- role a request takes.
ALTER ROLE anon SET statement_timeout = '3s';
ALTER ROLE anon SET lock_timeout = '2s';
ALTER ROLE authenticated SET statement_timeout = '8s';
ALTER ROLE authenticated SET lock_timeout = '4s';

-- ---- schema changes ----

-- A number that grows with every change of the schema, so a REST server that meets an unknown name can
-- tell with one small read whether its copy of the schema is out of date.
CREATE SCHEMA IF NOT EXISTS velkaro_meta;
CREATE TABLE velkaro_meta.schema_version (
    one boolean PRIMARY KEY DEFAULT true CHECK (one),
    version bigint NOT NULL DEFAULT 0
);
INSERT INTO velkaro_meta.schema_version DEFAULT VALUES;
REVOKE ALL ON SCHEMA velkaro_meta FROM PUBLIC;
GRANT USAGE ON SCHEMA velkaro_meta TO authenticator;
REVOKE ALL ON velkaro_meta.schema_version FROM PUBLIC;
GRANT SELECT ON velkaro_meta.schema_version TO authenticator;

CREATE FUNCTION velkaro_meta.schema_changed() RETURNS event_trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE velkaro_meta.schema_version SET version = version + 1;
    -- The hosted REST server listens on this channel too.
    NOTIFY pgrst, 'reload schema';
END
$$;

CREATE EVENT TRIGGER velkaro_schema_changed ON ddl_command_end
    EXECUTE FUNCTION velkaro_meta.schema_changed();
CREATE EVENT TRIGGER velkaro_schema_dropped ON sql_drop
    EXECUTE FUNCTION velkaro_meta.schema_changed();

-- ---- realtime ----

-- Which of the given checks may see the row: each check names a role, the claims of a token and a
-- condition (the table's read policies for that role and the subscription's filter, whose value is
-- bound as $2). Answers the positions (from 0) of the checks that pass. Only the server's own login
-- calls it; it takes each role in turn, as a request would.
CREATE FUNCTION realtime.visible_to(p_table regclass, p_row jsonb, p_checks jsonb) RETURNS int[]
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_check jsonb;
    v_position int := -1;
    v_visible boolean;
    v_result int[] := '{}';
    v_alias text;
BEGIN
    SELECT c.relname INTO v_alias FROM pg_class c WHERE c.oid = p_table;
    FOR v_check IN SELECT value FROM jsonb_array_elements(p_checks) LOOP
        v_position := v_position + 1;
        PERFORM set_config('role', v_check ->> 'role', true);
        PERFORM set_config('request.jwt.claims', v_check ->> 'claims', true);
        BEGIN
            EXECUTE format('SELECT EXISTS (SELECT 1 FROM jsonb_populate_record(NULL::%s, $1) AS %I '
                           'WHERE has_table_privilege(%L, ''SELECT'') AND (%s))',
                           p_table, v_alias, p_table, v_check ->> 'condition')
                INTO v_visible USING p_row, v_check ->> 'value';
        EXCEPTION WHEN OTHERS THEN
            v_visible := false;
        END;
        IF v_visible THEN
            v_result := v_result || v_position;
        END IF;
    END LOOP;
    PERFORM set_config('role', 'none', true);
    RETURN v_result;
END
$$;
REVOKE ALL ON FUNCTION realtime.visible_to(regclass, jsonb, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION realtime.visible_to(regclass, jsonb, jsonb) TO authenticator;
