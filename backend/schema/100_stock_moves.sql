-- Stock and client counters arrive as moves: a signed amount for one row's counters, keyed by the
-- device's queue row. Two tills that sold offline each send what they sold, not the figure they saw
-- last, so neither push overwrites the other's sales.
--
-- Each move is applied once: its key is recorded in the same transaction as the change, so a push
-- replayed after the backend committed (the device never heard the answer) changes nothing. The change
-- is an ordinary UPDATE under the caller's own role, so the row's company (row-level security) and the
-- session's rights (the check_rights trigger, column by column) are checked exactly as for an update.

CREATE SCHEMA IF NOT EXISTS velkaro_moves;
REVOKE ALL ON SCHEMA velkaro_moves FROM PUBLIC;
GRANT USAGE ON SCHEMA velkaro_moves TO authenticated, service_role;

CREATE TABLE velkaro_moves.applied (
    company_id text NOT NULL,
    key text NOT NULL,
    applied_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (company_id, key)
);
ALTER TABLE velkaro_moves.applied ENABLE ROW LEVEL SECURITY;
ALTER TABLE velkaro_moves.applied FORCE ROW LEVEL SECURITY;
-- A key is recorded, never changed or removed through the API: removing one would let a move replay.
REVOKE ALL ON velkaro_moves.applied FROM PUBLIC;
GRANT SELECT, INSERT ON velkaro_moves.applied TO authenticated;
GRANT ALL ON velkaro_moves.applied TO service_role;
CREATE POLICY company_rows ON velkaro_moves.applied FOR ALL TO authenticated
    USING (company_id = auth.company_id()) WITH CHECK (company_id = auth.company_id());

-- The counters a move may change, and whether the result is floored at 0 when the move asks for it.
CREATE TABLE velkaro_moves.counters (
    table_name text NOT NULL,
    column_name text NOT NULL,
    PRIMARY KEY (table_name, column_name)
);
INSERT INTO velkaro_moves.counters VALUES
    ('products', 'quantity'),
    ('products', 'sold_last_30_days'),
    ('clients', 'debt'),
    ('clients', 'total_spent'),
    ('clients', 'purchases_count');
REVOKE ALL ON velkaro_moves.counters FROM PUBLIC;
GRANT SELECT ON velkaro_moves.counters TO authenticated, service_role;

-- Applies one move; raises when it is refused. False when its key was applied before.
--   p_move: {"key": text, "table": text, "id": text, "deltas": {column: number}, "floor": bool}
CREATE FUNCTION velkaro_moves.apply_one(p_move jsonb) RETURNS boolean
    LANGUAGE plpgsql VOLATILE SECURITY INVOKER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_key text := p_move ->> 'key';
    v_table text := p_move ->> 'table';
    v_id text := p_move ->> 'id';
    v_floor boolean := coalesce((p_move ->> 'floor')::boolean, false);
    v_company text := auth.company_id();
    v_sets text[] := '{}';
    v_delta record;
    v_found text;
BEGIN
    IF v_key IS NULL OR v_key = '' OR v_id IS NULL OR v_id = '' THEN
        RAISE EXCEPTION 'a move needs a key and a row id' USING ERRCODE = '22023';
    END IF;
    IF v_company IS NULL THEN
        RAISE EXCEPTION 'a move needs a signed-in company' USING ERRCODE = '42501';
    END IF;
    IF jsonb_typeof(p_move -> 'deltas') IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION 'a move needs its amounts' USING ERRCODE = '22023';
    END IF;
    FOR v_delta IN SELECT d.key AS col, d.value AS amount FROM jsonb_each(p_move -> 'deltas') d LOOP
        IF NOT EXISTS (SELECT 1 FROM velkaro_moves.counters c
                       WHERE c.table_name = v_table AND c.column_name = v_delta.col) THEN
            RAISE EXCEPTION 'no counter %.% to move', v_table, v_delta.col USING ERRCODE = '22023';
        END IF;
        IF jsonb_typeof(v_delta.amount) IS DISTINCT FROM 'number' THEN
            RAISE EXCEPTION 'the amount of %.% is not a number', v_table, v_delta.col USING ERRCODE = '22023';
        END IF;
        v_sets := v_sets || CASE WHEN v_floor
            THEN format('%1$I = GREATEST(COALESCE(%1$I, 0) + %2$L::numeric, 0)', v_delta.col, v_delta.amount #>> '{}')
            ELSE format('%1$I = COALESCE(%1$I, 0) + %2$L::numeric', v_delta.col, v_delta.amount #>> '{}')
        END;
    END LOOP;

    INSERT INTO velkaro_moves.applied (company_id, key) VALUES (v_company, v_key) ON CONFLICT DO NOTHING;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    IF cardinality(v_sets) = 0 THEN
        RETURN true;
    END IF;
    -- Row-level security hides another company's row, so its move matches nothing and is refused.
    EXECUTE format('UPDATE public.%I SET %s WHERE id = $1 RETURNING id', v_table, array_to_string(v_sets, ', '))
        INTO v_found USING v_id;
    IF v_found IS NULL THEN
        RAISE EXCEPTION 'the move matched no row of %', v_table USING ERRCODE = 'P0002';
    END IF;
    RETURN true;
END
$$;
REVOKE ALL ON FUNCTION velkaro_moves.apply_one(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION velkaro_moves.apply_one(jsonb) TO authenticated, service_role;

-- Applies a flush's moves in one request. Each move stands alone: a refused one is undone (its key
-- too, so a later try may apply it) and named in the answer, the others go through.
--   answer: {"refused": [{"key": text, "error": text, "code": text}]}
CREATE FUNCTION public.apply_moves(p_moves jsonb) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY INVOKER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_move jsonb;
    v_refused jsonb := '[]';
BEGIN
    IF jsonb_typeof(p_moves) IS DISTINCT FROM 'array' THEN
        RAISE EXCEPTION 'the moves must be a list' USING ERRCODE = '22023';
    END IF;
    FOR v_move IN SELECT m FROM jsonb_array_elements(p_moves) m LOOP
        BEGIN
            IF jsonb_typeof(v_move) IS DISTINCT FROM 'object' THEN
                RAISE EXCEPTION 'a move must be an object' USING ERRCODE = '22023';
            END IF;
            PERFORM velkaro_moves.apply_one(v_move);
        EXCEPTION WHEN OTHERS THEN
            v_refused := v_refused || jsonb_build_object('key', v_move ->> 'key', 'error', SQLERRM, 'code', SQLSTATE);
        END;
    END LOOP;
    RETURN jsonb_build_object('refused', v_refused);
END
$$;
REVOKE ALL ON FUNCTION public.apply_moves(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.apply_moves(jsonb) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.schema_version() RETURNS integer
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT 100
$$;
