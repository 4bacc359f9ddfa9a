-- Row changes for the realtime service: every table of the public schema notifies the channel
-- velkaro_realtime after each row change. The server decides per subscriber what it may see, so the
-- notification carries the whole row images (the old one too, for deletes). A change too large for a
-- notification is parked in realtime.large_changes and only its key is sent; the server reads it back.

SET client_min_messages = warning;

CREATE SCHEMA IF NOT EXISTS realtime;
REVOKE ALL ON SCHEMA realtime FROM PUBLIC;
GRANT USAGE ON SCHEMA realtime TO authenticator;

CREATE TABLE IF NOT EXISTS realtime.large_changes (
    id bigserial PRIMARY KEY,
    payload jsonb NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now()
);
REVOKE ALL ON realtime.large_changes FROM PUBLIC;
GRANT SELECT, DELETE ON realtime.large_changes TO authenticator;

CREATE OR REPLACE FUNCTION realtime.notify_change() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    columns jsonb;
    pk jsonb;
    payload jsonb;
    body text;
    parked bigint;
BEGIN
    SELECT coalesce(jsonb_agg(jsonb_build_object('name', a.attname, 'type', t.typname) ORDER BY a.attnum), '[]')
      INTO columns
      FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid
     WHERE a.attrelid = TG_RELID AND a.attnum > 0 AND NOT a.attisdropped;
    SELECT coalesce(jsonb_agg(a.attname ORDER BY a.attnum), '[]')
      INTO pk
      FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
     WHERE i.indrelid = TG_RELID AND i.indisprimary;

    payload := jsonb_build_object(
        'schema', TG_TABLE_SCHEMA,
        'table', TG_TABLE_NAME,
        'type', TG_OP,
        'commit_timestamp', to_char(now() AT TIME ZONE 'utc', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
        'columns', columns,
        'primary_key', pk);
    IF TG_OP <> 'DELETE' THEN
        payload := payload || jsonb_build_object('record', to_jsonb(NEW));
    END IF;
    IF TG_OP <> 'INSERT' THEN
        payload := payload || jsonb_build_object('old_record', to_jsonb(OLD));
    END IF;

    body := payload::text;
    -- A notification holds less than 8000 bytes.
    IF octet_length(body) > 7000 THEN
        DELETE FROM realtime.large_changes WHERE created_at < now() - interval '10 minutes';
        INSERT INTO realtime.large_changes (payload) VALUES (payload) RETURNING id INTO parked;
        body := jsonb_build_object('large_change', parked)::text;
    END IF;
    PERFORM pg_notify('velkaro_realtime', body);
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION realtime.notify_change() FROM PUBLIC;

CREATE OR REPLACE FUNCTION realtime.attach_trigger(target regclass) RETURNS void
    LANGUAGE plpgsql
AS $$
BEGIN
    EXECUTE format('DROP TRIGGER IF EXISTS velkaro_realtime ON %s', target);
    EXECUTE format('CREATE TRIGGER velkaro_realtime AFTER INSERT OR UPDATE OR DELETE ON %s '
                   'FOR EACH ROW EXECUTE FUNCTION realtime.notify_change()', target);
END
$$;
REVOKE ALL ON FUNCTION realtime.attach_trigger(regclass) FROM PUBLIC;

DO $$
DECLARE
    t text;
BEGIN
    FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' LOOP
        PERFORM realtime.attach_trigger(format('public.%I', t)::regclass);
    END LOOP;
END
$$;

-- Tables made by later schema files get the trigger as they are created.
CREATE OR REPLACE FUNCTION realtime.attach_to_new_tables() RETURNS event_trigger
    LANGUAGE plpgsql
AS $$
DECLARE
    cmd record;
BEGIN
    FOR cmd IN SELECT * FROM pg_event_trigger_ddl_commands()
               WHERE command_tag = 'CREATE TABLE' AND schema_name = 'public' LOOP
        PERFORM realtime.attach_trigger(cmd.objid::regclass);
    END LOOP;
END
$$;

DROP EVENT TRIGGER IF EXISTS velkaro_realtime_new_tables;
CREATE EVENT TRIGGER velkaro_realtime_new_tables ON ddl_command_end
    WHEN TAG IN ('CREATE TABLE')
    EXECUTE FUNCTION realtime.attach_to_new_tables();
