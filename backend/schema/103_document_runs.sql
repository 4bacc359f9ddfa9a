-- Documents of one request are applied as runs rather than one operation at a time: after an offline
-- stretch a till sends hundreds of sales, and applying each line and each move as its own dynamic
-- statement (with its own table check) costs milliseconds per row, while both tills wait on each other's
-- locks of the same few products.
--
-- A run is a stretch of consecutive documents made only of upserts and moves whose rows do not meet:
-- no row is upserted twice, and no row is both upserted and moved (moves of one row do meet: that is
-- what a run sums). A run is applied in one subtransaction: its upserts one statement per table and
-- column set, in the order they first appear (a sale before its lines); its moves' keys recorded in one
-- statement, and every row's moves summed into one update of that row, rows locked in a fixed order. A
-- key already applied is left out of the sum, so a replay applies nothing twice. The summed result is
-- what the moves one after another give, floor at 0 included: where a floored move meets 0, the
-- result is the larger of the plain sum and what the moves after that point add.
--
-- Everything still runs under the caller's own role: row-level security, the grants and the
-- check_rights triggers judge the run's statements as they judge one operation's. A run that raises for
-- any reason is undone whole and its documents are applied one by one as before, each whole or refused
-- whole with its reason, so a refusal names the same document and operation as before. A document that
-- does not fit a run (updates, deletes, rows without an id, a row it both writes and moves) is applied
-- on its own, as before.

-- One document, every operation in turn, in a subtransaction of its own. NULL when it was applied;
-- otherwise undone, and the answer names why: {"error": text, "code": text, "at": text}.
CREATE FUNCTION velkaro_moves.apply_document(p_doc jsonb) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY INVOKER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_op jsonb;
    v_at text;
    v_rows jsonb;    -- upserts gathered for one statement
    v_table text;
    v_cols text[];
    v_rows_cols text[];
BEGIN
    IF jsonb_typeof(p_doc) IS DISTINCT FROM 'object' OR jsonb_typeof(p_doc -> 'ops') IS DISTINCT FROM 'array' THEN
        RAISE EXCEPTION 'a document must be an object with its operations' USING ERRCODE = '22023';
    END IF;
    -- Upserts of one table naming the same columns, one after another (a document's lines), go as one
    -- statement.
    FOR v_op IN SELECT o FROM jsonb_array_elements(p_doc -> 'ops') o LOOP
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
    RETURN NULL;
EXCEPTION WHEN OTHERS THEN
    RETURN jsonb_build_object('error', SQLERRM, 'code', SQLSTATE, 'at', v_at);
END
$$;
REVOKE ALL ON FUNCTION velkaro_moves.apply_document(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION velkaro_moves.apply_document(jsonb) TO authenticated, service_role;

-- The moves of a run, one row per moved column, in the order sent (n). Anything malformed comes out
-- as NULLs, which the run refuses.
CREATE FUNCTION velkaro_moves.run_moves(p_docs jsonb)
    RETURNS TABLE (n bigint, key text, tbl text, id text, col text, amount numeric, floored boolean)
    LANGUAGE sql IMMUTABLE
    SET search_path = pg_catalog
AS $$
    SELECT d.n * 100000 + o.n, o.op ->> 'key', o.op ->> 'table', o.op -> 'row' ->> 'id', x.key,
           CASE WHEN jsonb_typeof(x.value) = 'number' THEN (x.value #>> '{}')::numeric END,
           coalesce((o.op -> 'row' ->> 'floor')::boolean, false)
      FROM jsonb_array_elements(p_docs) WITH ORDINALITY d(doc, n),
           jsonb_array_elements(d.doc -> 'ops') WITH ORDINALITY o(op, n)
           LEFT JOIN LATERAL jsonb_each(CASE WHEN jsonb_typeof(o.op -> 'row' -> 'deltas') = 'object'
                                             THEN o.op -> 'row' -> 'deltas' END) x ON true
     WHERE o.op ->> 'op' = 'move'
$$;
REVOKE ALL ON FUNCTION velkaro_moves.run_moves(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION velkaro_moves.run_moves(jsonb) TO authenticated, service_role;

-- A run of documents (see above) in one subtransaction. True when applied; false when anything was
-- refused, and then nothing of the run is left.
CREATE FUNCTION velkaro_moves.apply_run(p_docs jsonb) RETURNS boolean
    LANGUAGE plpgsql VOLATILE SECURITY INVOKER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_company text := auth.company_id();
    v_group record;
    v_bad text;
    v_ids text[];
    v_updated integer;
    v_groups jsonb;
BEGIN
    IF v_company IS NULL THEN
        RAISE EXCEPTION 'a move needs a signed-in company' USING ERRCODE = '42501';
    END IF;
    -- Upserts: one statement per table and column set, in the order each first appears.
    FOR v_group IN
        SELECT o.op ->> 'table' AS tbl, jsonb_agg(o.op -> 'row' ORDER BY d.n, o.n) AS rows_
          FROM jsonb_array_elements(p_docs) WITH ORDINALITY d(doc, n),
               jsonb_array_elements(d.doc -> 'ops') WITH ORDINALITY o(op, n)
         WHERE o.op ->> 'op' = 'upsert'
         GROUP BY o.op ->> 'table', ARRAY(SELECT jsonb_object_keys(o.op -> 'row') ORDER BY 1)
         ORDER BY min(d.n * 100000 + o.n)
    LOOP
        PERFORM velkaro_moves.upsert_rows(v_group.tbl, v_group.rows_);
    END LOOP;

    -- Moves: each checked as one move is; then, in one statement, the new keys recorded (a key sent
    -- twice counts once, as its first move) and every row's new moves summed.
    SELECT format('%s.%s', m.tbl, m.col) INTO v_bad FROM velkaro_moves.run_moves(p_docs) m
     WHERE m.key IS NULL OR m.key = '' OR m.id IS NULL OR m.id = '' OR m.col IS NULL OR m.amount IS NULL
        OR NOT EXISTS (SELECT 1 FROM velkaro_moves.counters c WHERE c.table_name = m.tbl AND c.column_name = m.col)
        -- A whole-number counter rounds at every move: moves by fractions are applied one by one.
        OR (m.amount <> trunc(m.amount) AND EXISTS (
               SELECT 1 FROM pg_attribute a
                WHERE a.attrelid = format('public.%I', m.tbl)::regclass AND a.attname = m.col
                  AND a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype)))
     LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION 'a move of % cannot go with others', v_bad USING ERRCODE = '22023';
    END IF;

    WITH m AS (
        SELECT * FROM velkaro_moves.run_moves(p_docs)
    ), fresh AS (
        INSERT INTO velkaro_moves.applied (company_id, key)
        SELECT DISTINCT v_company, m.key FROM m
        ON CONFLICT DO NOTHING
        RETURNING key
    ), first AS (
        SELECT DISTINCT ON (m.key) m.key, m.n FROM m ORDER BY m.key, m.n
    ), news AS (
        SELECT m.*, sum(m.amount) OVER (PARTITION BY m.tbl, m.id, m.col ORDER BY m.n) AS running,
               sum(m.amount) OVER (PARTITION BY m.tbl, m.id, m.col) AS total
          FROM m JOIN first ON first.key = m.key AND first.n = m.n JOIN fresh ON fresh.key = m.key
    ), sums AS (
        -- Where a floored move meets 0, only what the moves after it add remains: the result is the
        -- larger of the plain sum and the largest such remainder.
        SELECT tbl, id, col, max(total) AS total, max(total - running) FILTER (WHERE floored) AS lowest
          FROM news GROUP BY tbl, id, col
    ), per_row AS (
        SELECT tbl, id, array_agg(col ORDER BY col) AS cols,
               jsonb_object_agg(col, jsonb_build_object('total', total, 'lowest', lowest)) AS sums
          FROM sums GROUP BY tbl, id
    ), groups AS (
        SELECT tbl, cols, jsonb_object_agg(id, sums) AS by_id, array_agg(id ORDER BY id) AS ids
          FROM per_row GROUP BY tbl, cols
    )
    SELECT coalesce(jsonb_agg(jsonb_build_object('tbl', tbl, 'cols', cols, 'by_id', by_id, 'ids', ids)
                              ORDER BY tbl, cols), '[]')
      INTO v_groups FROM groups;

    -- One update per table and set of moved columns; each row once, locked in the order of its id.
    FOR v_group IN
        SELECT g ->> 'tbl' AS tbl, ARRAY(SELECT jsonb_array_elements_text(g -> 'cols')) AS cols,
               g -> 'by_id' AS by_id, ARRAY(SELECT jsonb_array_elements_text(g -> 'ids')) AS ids
          FROM jsonb_array_elements(v_groups) g
    LOOP
        PERFORM velkaro_moves.writable_table(v_group.tbl, v_group.cols);
        v_ids := v_group.ids;
        -- Row-level security hides another company's row, so it is neither locked nor moved.
        EXECUTE format('SELECT array_agg(id) FROM (SELECT id FROM public.%I WHERE id = ANY ($1) ORDER BY id '
                       'FOR NO KEY UPDATE) l', v_group.tbl)
            INTO v_ids USING v_group.ids;
        IF coalesce(cardinality(v_ids), 0) <> cardinality(v_group.ids) THEN
            RAISE EXCEPTION 'the move matched no row of %', v_group.tbl USING ERRCODE = 'P0002';
        END IF;
        EXECUTE format('UPDATE public.%I AS t SET %s FROM jsonb_each($1) AS s WHERE t.id = s.key',
                       v_group.tbl,
                       (SELECT string_agg(format('%1$I = GREATEST(COALESCE(t.%1$I, 0) + (s.value -> %2$L ->> ''total'')::numeric, '
                                                 '(s.value -> %2$L ->> ''lowest'')::numeric)', c, c), ', ')
                          FROM unnest(v_group.cols) c))
            USING v_group.by_id;
        GET DIAGNOSTICS v_updated = ROW_COUNT;
        IF v_updated <> cardinality(v_group.ids) THEN
            RAISE EXCEPTION 'the move matched no row of %', v_group.tbl USING ERRCODE = 'P0002';
        END IF;
    END LOOP;
    RETURN true;
EXCEPTION WHEN OTHERS THEN
    RETURN false;
END
$$;
REVOKE ALL ON FUNCTION velkaro_moves.apply_run(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION velkaro_moves.apply_run(jsonb) TO authenticated, service_role;

-- The documents as before: each applied whole or refused whole, a refusal that says nothing about the
-- document (a deadlock, a serialization failure, a lock or resource limit) stops the request and names
-- the documents after it with the same code, untried.
--   p_documents: [{"key": text, "ops": [operation, ...]}]
--   answer: {"refused": [{"key": text, "error": text, "code": text, "at": text}]}
CREATE OR REPLACE FUNCTION public.apply_documents(p_documents jsonb) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY INVOKER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_doc jsonb;
    v_refused jsonb := '[]';
    v_waiting text;       -- the code of a passing refusal met earlier in this request
    v_run jsonb := '[]';  -- documents gathered for one run
    v_run_rows text[] := '{}';   -- table:id of the rows the run upserts
    v_run_moved text[] := '{}';  -- table:id of the rows the run moves
    v_rows text[];
    v_moved text[];
    v_fits boolean;
    v_single boolean;
    v_todo jsonb;
    v_result jsonb;
    v_n bigint;
    v_end boolean;
BEGIN
    IF jsonb_typeof(p_documents) IS DISTINCT FROM 'array' THEN
        RAISE EXCEPTION 'the documents must be a list' USING ERRCODE = '22023';
    END IF;
    -- One step past the last document closes the last run.
    FOR v_doc, v_n IN SELECT d, n FROM jsonb_array_elements(p_documents || '[null]') WITH ORDINALITY x(d, n) LOOP
        v_end := v_n > jsonb_array_length(p_documents);
        v_single := false;
        IF v_end THEN
            NULL;
        ELSIF jsonb_typeof(v_doc) = 'object' THEN
            v_fits := jsonb_typeof(v_doc -> 'ops') = 'array' AND jsonb_array_length(v_doc -> 'ops') > 0
                  AND NOT EXISTS (SELECT 1 FROM jsonb_array_elements(v_doc -> 'ops') o
                                   WHERE jsonb_typeof(o) IS DISTINCT FROM 'object'
                                      OR (o ->> 'op') IS NULL OR o ->> 'op' NOT IN ('upsert', 'move')
                                      OR jsonb_typeof(o -> 'table') IS DISTINCT FROM 'string'
                                      OR jsonb_typeof(o -> 'row') IS DISTINCT FROM 'object'
                                      OR jsonb_typeof(o -> 'row' -> 'id') IS DISTINCT FROM 'string');
            IF v_fits THEN
                SELECT coalesce(array_agg(o ->> 'table' || ':' || (o -> 'row' ->> 'id')) FILTER (WHERE o ->> 'op' = 'upsert'), '{}'),
                       coalesce(array_agg(o ->> 'table' || ':' || (o -> 'row' ->> 'id')) FILTER (WHERE o ->> 'op' = 'move'), '{}')
                  INTO v_rows, v_moved
                  FROM jsonb_array_elements(v_doc -> 'ops') o;
                -- A row written twice, or written and moved, needs its operations in their order.
                v_fits := NOT (v_rows && v_moved)
                      AND cardinality(v_rows) = (SELECT count(DISTINCT r) FROM unnest(v_rows) r);
                v_single := NOT v_fits;
            ELSE
                v_single := true;
            END IF;
            IF v_fits AND NOT (v_rows && v_run_rows OR v_rows && v_run_moved OR v_moved && v_run_rows) THEN
                v_run := v_run || jsonb_build_array(v_doc);
                v_run_rows := v_run_rows || v_rows;
                v_run_moved := v_run_moved || v_moved;
                CONTINUE;
            END IF;
        ELSE
            v_single := true;
        END IF;

        -- The run so far, then this document: in a run of its own, or alone.
        v_todo := v_run;
        v_run := '[]';
        v_run_rows := '{}';
        v_run_moved := '{}';
        IF NOT v_end THEN
            IF v_single THEN
                v_todo := v_todo || jsonb_build_array(v_doc);
            ELSE
                v_run := jsonb_build_array(v_doc);
                v_run_rows := v_rows;
                v_run_moved := v_moved;
            END IF;
        END IF;
        IF jsonb_array_length(v_todo) = 0 THEN
            CONTINUE;
        END IF;
        -- A run that goes through whole needs nothing more; otherwise each of its documents alone.
        IF v_waiting IS NULL AND (NOT v_single OR jsonb_array_length(v_todo) > 1)
           AND velkaro_moves.apply_run(CASE WHEN v_single THEN v_todo - (-1) ELSE v_todo END) THEN
            v_todo := CASE WHEN v_single THEN jsonb_build_array(v_todo -> -1) ELSE '[]' END;
        END IF;
        FOR v_doc IN SELECT d FROM jsonb_array_elements(v_todo) d LOOP
            IF v_waiting IS NOT NULL THEN
                v_refused := v_refused || jsonb_build_object('key', v_doc ->> 'key', 'code', v_waiting,
                                                             'error', 'not tried: an earlier document must go first');
                CONTINUE;
            END IF;
            v_result := velkaro_moves.apply_document(v_doc);
            IF v_result IS NOT NULL THEN
                v_refused := v_refused || (jsonb_build_object('key', v_doc ->> 'key') || v_result);
                IF v_result ->> 'code' LIKE '40%' OR v_result ->> 'code' LIKE '53%' OR v_result ->> 'code' = '55P03' THEN
                    v_waiting := v_result ->> 'code';
                END IF;
            END IF;
        END LOOP;
    END LOOP;
    RETURN jsonb_build_object('refused', v_refused);
END
$$;
REVOKE ALL ON FUNCTION public.apply_documents(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.apply_documents(jsonb) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.schema_version() RETURNS integer
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT 103
$$;
