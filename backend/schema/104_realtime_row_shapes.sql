-- The realtime row trigger looked up the table's columns and primary key in the catalog for every row
-- it reported: two catalog queries per row, most of the cost of writing a few thousand rows at once (a
-- till's offline sales arriving together). The shape of a table is now looked up once per transaction
-- and kept in a setting local to that transaction; the notification is the same as before.
--
-- A table's shape changes only by DDL. Another session's DDL waits for this transaction, which holds a
-- lock on every table it wrote; DDL of this transaction itself (a migration that alters a table and
-- then writes to it) moves an epoch the kept shapes carry, so they are looked up afresh.

CREATE OR REPLACE FUNCTION realtime.notify_change() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_setting text := 'velkaro_realtime.shape_' || TG_RELID::oid::text;
    v_epoch text := coalesce(current_setting('velkaro_realtime.epoch', true), '');
    v_kept text := current_setting(v_setting, true);
    shape jsonb;
    payload jsonb;
    body text;
    parked bigint;
BEGIN
    IF v_kept IS NOT NULL AND split_part(v_kept, '|', 1) = v_epoch AND v_kept LIKE '%|%' THEN
        shape := substr(v_kept, length(v_epoch) + 2)::jsonb;
    ELSE
        SELECT jsonb_build_object(
                   'columns',
                   (SELECT coalesce(jsonb_agg(jsonb_build_object('name', a.attname, 'type', t.typname) ORDER BY a.attnum), '[]')
                      FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid
                     WHERE a.attrelid = TG_RELID AND a.attnum > 0 AND NOT a.attisdropped),
                   'primary_key',
                   (SELECT coalesce(jsonb_agg(a.attname ORDER BY a.attnum), '[]')
                      FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
                     WHERE i.indrelid = TG_RELID AND i.indisprimary))
          INTO shape;
        PERFORM set_config(v_setting, v_epoch || '|' || shape::text, true);
    END IF;

    payload := jsonb_build_object(
        'schema', TG_TABLE_SCHEMA,
        'table', TG_TABLE_NAME,
        'type', TG_OP,
        'commit_timestamp', to_char(now() AT TIME ZONE 'utc', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')) || shape;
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

-- Any DDL of a transaction makes the shapes it kept so far stale.
CREATE OR REPLACE FUNCTION realtime.forget_row_shapes() RETURNS event_trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM set_config('velkaro_realtime.epoch',
                       (coalesce(nullif(current_setting('velkaro_realtime.epoch', true), ''), '0')::bigint + 1)::text,
                       true);
END
$$;
REVOKE ALL ON FUNCTION realtime.forget_row_shapes() FROM PUBLIC;

DROP EVENT TRIGGER IF EXISTS velkaro_realtime_shapes;
CREATE EVENT TRIGGER velkaro_realtime_shapes ON ddl_command_end
    EXECUTE FUNCTION realtime.forget_row_shapes();

CREATE OR REPLACE FUNCTION public.schema_version() RETURNS integer
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT 104
$$;
