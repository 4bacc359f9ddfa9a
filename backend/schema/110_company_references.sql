-- A row references only rows of its own company. A foreign key alone lets a company point at another
-- company's row (the key check does not see row security): the row is taken, the other company can no
-- longer delete its own row, and the answer tells that the id exists elsewhere. Every single-column
-- foreign key from a table with a company to a table with a company is checked here, before the key
-- itself, and a row of another company answers exactly as an absent row does.
--
-- The check reads the keys from the catalogue, so a key added later is checked as well; a table made or
-- changed later gets the trigger as it is made or changed.

CREATE FUNCTION velkaro_private.company_column(target regclass) RETURNS name
    LANGUAGE sql STABLE
AS $$
    -- Warehouses keep their company in organization_id.
    SELECT a.attname FROM pg_attribute a
    WHERE a.attrelid = target AND a.attname IN ('company_id', 'organization_id') AND NOT a.attisdropped
    ORDER BY a.attname = 'company_id' DESC
    LIMIT 1
$$;

CREATE FUNCTION velkaro_private.check_company_references() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_new jsonb := to_jsonb(NEW);
    v_old jsonb := CASE WHEN TG_OP = 'UPDATE' THEN to_jsonb(OLD) END;
    v_own_column name := velkaro_private.company_column(TG_RELID);
    v_company text := v_new ->> v_own_column;
    v_key record;
    v_value text;
    v_same boolean;
BEGIN
    FOR v_key IN
        SELECT c.conname, a.attname AS col, c.confrelid::regclass AS target, t.relname AS target_name,
               ta.attname AS target_col, velkaro_private.company_column(c.confrelid) AS target_company
        FROM pg_constraint c
        JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]
        JOIN pg_attribute ta ON ta.attrelid = c.confrelid AND ta.attnum = c.confkey[1]
        JOIN pg_class t ON t.oid = c.confrelid
        WHERE c.conrelid = TG_RELID AND c.contype = 'f' AND cardinality(c.conkey) = 1
    LOOP
        CONTINUE WHEN v_key.target_company IS NULL;
        v_value := v_new ->> v_key.col;
        CONTINUE WHEN v_value IS NULL;
        CONTINUE WHEN v_old IS NOT NULL AND v_old ->> v_key.col = v_value
                      AND (v_old ->> v_own_column) IS NOT DISTINCT FROM v_company;
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s r WHERE r.%I::text = $1 AND r.%I = $2)',
                       v_key.target, v_key.target_col, v_key.target_company)
            INTO v_same USING v_value, v_company;
        IF NOT v_same THEN
            -- Word for word what the key check answers for a row that does not exist.
            RAISE foreign_key_violation USING
                MESSAGE = format('insert or update on table "%s" violates foreign key constraint "%s"',
                                 TG_TABLE_NAME, v_key.conname),
                DETAIL = format('Key (%s)=(%s) is not present in table "%s".', v_key.col, v_value,
                                v_key.target_name);
        END IF;
    END LOOP;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION velkaro_private.check_company_references() FROM PUBLIC;

-- Gives a table the trigger when it has a company and a key to a table with one.
CREATE FUNCTION velkaro_private.add_company_reference_check(target regclass) RETURNS void
    LANGUAGE plpgsql
AS $$
BEGIN
    IF velkaro_private.company_column(target) IS NULL
       OR EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = target AND g.tgname = 'company_references')
       OR NOT EXISTS (SELECT 1 FROM pg_constraint c
                      WHERE c.conrelid = target AND c.contype = 'f' AND cardinality(c.conkey) = 1
                        AND velkaro_private.company_column(c.confrelid) IS NOT NULL) THEN
        RETURN;
    END IF;
    EXECUTE format('CREATE TRIGGER company_references BEFORE INSERT OR UPDATE ON %s '
                   'FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_company_references()', target);
END
$$;
REVOKE ALL ON FUNCTION velkaro_private.add_company_reference_check(regclass) FROM PUBLIC;

SELECT velkaro_private.add_company_reference_check(format('public.%I', t.tablename)::regclass)
FROM pg_tables t WHERE t.schemaname = 'public';

CREATE FUNCTION velkaro_private.add_company_reference_check_to_tables() RETURNS event_trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM velkaro_private.add_company_reference_check(c.objid)
    FROM pg_event_trigger_ddl_commands() c
    WHERE c.command_tag IN ('CREATE TABLE', 'ALTER TABLE') AND c.schema_name = 'public'
      AND c.object_type = 'table';
END
$$;

CREATE EVENT TRIGGER velkaro_company_references ON ddl_command_end
    WHEN TAG IN ('CREATE TABLE', 'ALTER TABLE')
    EXECUTE FUNCTION velkaro_private.add_company_reference_check_to_tables();
