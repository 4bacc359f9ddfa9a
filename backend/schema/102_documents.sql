-- A document (a sale with its lines, moves and counters; a goods receipt, a transfer, a write-off, an
-- audit) arrives whole: all of its queued operations are applied in one subtransaction, or none. A
-- line refused for any reason takes the sale's header and its stock moves with it, so the backend never
-- holds half a document. The documents of one flush go in one request; each stands alone.
--
-- Every operation runs under the caller's own role (SECURITY INVOKER): row-level security, the table and
-- column grants and the check_rights triggers apply exactly as for the REST calls that would otherwise
-- carry the same rows. Moves go through velkaro_moves.apply_one, so their keys are recorded as before
-- and a document replayed after a lost answer applies none of them twice; its upserts and updates write
-- the same values again.

-- The public schema's own table of that name (as the REST API reaches), checked against the columns a
-- write names; raises when there is no such table or column.
CREATE FUNCTION velkaro_moves.writable_table(p_table text, p_cols text[]) RETURNS regclass
    LANGUAGE plpgsql STABLE SECURITY INVOKER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_rel regclass;
    v_unknown text;
BEGIN
    IF p_table IS NULL OR p_table = '' THEN
        RAISE EXCEPTION 'an operation needs its table' USING ERRCODE = '22023';
    END IF;
    SELECT c.oid INTO v_rel FROM pg_class c
     WHERE c.relnamespace = 'public'::regnamespace AND c.relname = p_table AND c.relkind IN ('r', 'p');
    IF v_rel IS NULL THEN
        RAISE EXCEPTION 'no table %', p_table USING ERRCODE = '42P01';
    END IF;
    SELECT k INTO v_unknown FROM unnest(p_cols) k
     WHERE NOT EXISTS (SELECT 1 FROM pg_attribute a
                        WHERE a.attrelid = v_rel AND a.attname = k AND a.attnum > 0 AND NOT a.attisdropped)
     LIMIT 1;
    IF v_unknown IS NOT NULL THEN
        RAISE EXCEPTION 'no column % of %', v_unknown, p_table USING ERRCODE = '42703';
    END IF;
    RETURN v_rel;
END
$$;
REVOKE ALL ON FUNCTION velkaro_moves.writable_table(text, text[]) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION velkaro_moves.writable_table(text, text[]) TO authenticated, service_role;

-- Inserts rows of one table that all name the same columns, or sets those columns where the primary
-- key is taken already: one statement for a document's lines.
CREATE FUNCTION velkaro_moves.upsert_rows(p_table text, p_rows jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY INVOKER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_cols text[];
    v_rel regclass;
    v_target text := format('public.%I', p_table);
    v_keys text;
    v_list text;
BEGIN
    SELECT array_agg(k ORDER BY k) INTO v_cols FROM jsonb_object_keys(p_rows -> 0) k;
    IF v_cols IS NULL THEN
        RAISE EXCEPTION 'an upsert needs its columns' USING ERRCODE = '22023';
    END IF;
    v_rel := velkaro_moves.writable_table(p_table, v_cols);
    SELECT string_agg(format('%I', a.attname), ', ' ORDER BY a.attnum) INTO v_keys
      FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
     WHERE i.indrelid = v_rel AND i.indisprimary;
    SELECT string_agg(format('%I', k), ', ') INTO v_list FROM unnest(v_cols) k;
    EXECUTE format('INSERT INTO %s AS t (%s) SELECT %s FROM json_populate_recordset(NULL::%s, $1::json) '
                   'ON CONFLICT (%s) DO UPDATE SET %s',
                   v_target, v_list, v_list, v_target, v_keys,
                   (SELECT string_agg(format('%1$I = EXCLUDED.%1$I', k), ', ') FROM unnest(v_cols) k))
        USING p_rows;
END
$$;
REVOKE ALL ON FUNCTION velkaro_moves.upsert_rows(text, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION velkaro_moves.upsert_rows(text, jsonb) TO authenticated, service_role;

-- Applies one queued operation; raises when it is refused.
--   p_op: {"key": text, "op": "upsert"|"update"|"delete"|"move", "table": text, "row": object}
--   a move's row: {"id": text, "deltas": {column: number}, "floor": bool}
CREATE FUNCTION velkaro_moves.apply_operation(p_op jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY INVOKER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_op text := p_op ->> 'op';
    v_table text := p_op ->> 'table';
    v_row jsonb := p_op -> 'row';
    v_target text;
    v_cols text[];
    v_list text;
    v_found boolean;
BEGIN
    IF jsonb_typeof(v_row) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION 'an operation needs its row' USING ERRCODE = '22023';
    END IF;
    IF v_op = 'move' THEN
        PERFORM velkaro_moves.apply_one(v_row || jsonb_build_object('key', p_op ->> 'key', 'table', v_table));
        RETURN;
    END IF;
    IF v_op = 'upsert' THEN
        PERFORM velkaro_moves.upsert_rows(v_table, jsonb_build_array(v_row));
        RETURN;
    END IF;
    IF v_op IS NULL OR v_op NOT IN ('update', 'delete') THEN
        RAISE EXCEPTION 'unknown operation %', coalesce(v_op, 'null') USING ERRCODE = '22023';
    END IF;
    IF (v_row ->> 'id') IS NULL THEN
        RAISE EXCEPTION 'an % needs the row''s id', v_op USING ERRCODE = '22023';
    END IF;
    SELECT array_agg(k ORDER BY k) INTO v_cols FROM jsonb_object_keys(v_row) k;
    PERFORM velkaro_moves.writable_table(v_table, v_cols);
    v_target := format('public.%I', v_table);

    IF v_op = 'delete' THEN
        -- A row that is gone already is what the delete wanted.
        EXECUTE format('DELETE FROM %s AS t USING json_populate_record(NULL::%s, $1::json) AS b WHERE t.id = b.id',
                       v_target, v_target)
            USING v_row;
        RETURN;
    END IF;

    SELECT string_agg(format('%1$I = b.%1$I', k), ', ') INTO v_list FROM unnest(v_cols) k WHERE k <> 'id';
    IF v_list IS NULL THEN
        RETURN;
    END IF;
    -- Row-level security hides another company's row: its update matches nothing and is refused.
    EXECUTE format('WITH changed AS (UPDATE %s AS t SET %s FROM json_populate_record(NULL::%s, $1::json) AS b '
                   'WHERE t.id = b.id RETURNING 1) SELECT EXISTS (SELECT 1 FROM changed)',
                   v_target, v_list, v_target)
        INTO v_found USING v_row;
    IF NOT v_found THEN
        RAISE EXCEPTION 'the update matched no row of %', v_table USING ERRCODE = 'P0002';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION velkaro_moves.apply_operation(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION velkaro_moves.apply_operation(jsonb) TO authenticated, service_role;

-- Applies a flush's documents in one request, each whole in its own subtransaction: a refused one is
-- undone entirely (its move keys too, so a later try may apply them) and named in the answer with the
-- reason and the operation that failed; the others go through. A refusal that says nothing about the
-- document (a deadlock, a serialization failure, a lock or resource limit) stops the request: the
-- documents after it are named with the same code, untried, since a later one may build on it.
--   p_documents: [{"key": text, "ops": [operation, ...]}]
--   answer: {"refused": [{"key": text, "error": text, "code": text, "at": text}]}
CREATE FUNCTION public.apply_documents(p_documents jsonb) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY INVOKER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_doc jsonb;
    v_op jsonb;
    v_at text;
    v_refused jsonb := '[]';
    v_waiting text;  -- the code of a passing refusal met earlier in this request
    v_rows jsonb;    -- upserts gathered for one statement
    v_table text;
    v_cols text[];
    v_rows_cols text[];
BEGIN
    IF jsonb_typeof(p_documents) IS DISTINCT FROM 'array' THEN
        RAISE EXCEPTION 'the documents must be a list' USING ERRCODE = '22023';
    END IF;
    FOR v_doc IN SELECT d FROM jsonb_array_elements(p_documents) d LOOP
        v_at := NULL;
        IF v_waiting IS NOT NULL THEN
            v_refused := v_refused || jsonb_build_object('key', v_doc ->> 'key', 'code', v_waiting,
                                                         'error', 'not tried: an earlier document must go first');
            CONTINUE;
        END IF;
        BEGIN
            IF jsonb_typeof(v_doc) IS DISTINCT FROM 'object' OR jsonb_typeof(v_doc -> 'ops') IS DISTINCT FROM 'array' THEN
                RAISE EXCEPTION 'a document must be an object with its operations' USING ERRCODE = '22023';
            END IF;
            -- Upserts of one table naming the same columns, one after another (a document's lines), go
            -- as one statement.
            v_rows := NULL;
            FOR v_op IN SELECT o FROM jsonb_array_elements(v_doc -> 'ops') o LOOP
                IF jsonb_typeof(v_op) IS DISTINCT FROM 'object' THEN
                    RAISE EXCEPTION 'an operation must be an object' USING ERRCODE = '22023';
                END IF;
                IF v_op ->> 'op' = 'upsert' AND jsonb_typeof(v_op -> 'row') = 'object' THEN
                    v_cols := ARRAY(SELECT jsonb_object_keys(v_op -> 'row') ORDER BY 1);
                    IF v_rows IS NOT NULL AND v_op ->> 'table' = v_table AND v_cols = v_rows_cols THEN
                        v_rows := v_rows || jsonb_build_array(v_op -> 'row');
                        CONTINUE;
                    END IF;
                END IF;
                IF v_rows IS NOT NULL THEN
                    PERFORM velkaro_moves.upsert_rows(v_table, v_rows);
                    v_rows := NULL;
                END IF;
                v_at := v_op ->> 'key';
                IF v_op ->> 'op' = 'upsert' AND jsonb_typeof(v_op -> 'row') = 'object' THEN
                    v_table := v_op ->> 'table';
                    v_rows := jsonb_build_array(v_op -> 'row');
                    v_rows_cols := v_cols;
                    CONTINUE;
                END IF;
                PERFORM velkaro_moves.apply_operation(v_op);
            END LOOP;
            IF v_rows IS NOT NULL THEN
                PERFORM velkaro_moves.upsert_rows(v_table, v_rows);
            END IF;
        EXCEPTION WHEN OTHERS THEN
            v_refused := v_refused || jsonb_build_object('key', v_doc ->> 'key', 'error', SQLERRM, 'code', SQLSTATE,
                                                         'at', v_at);
            IF SQLSTATE LIKE '40%' OR SQLSTATE LIKE '53%' OR SQLSTATE = '55P03' THEN
                v_waiting := SQLSTATE;
            END IF;
        END;
    END LOOP;
    RETURN jsonb_build_object('refused', v_refused);
END
$$;
REVOKE ALL ON FUNCTION public.apply_documents(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.apply_documents(jsonb) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.schema_version() RETURNS integer
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT 102
$$;
