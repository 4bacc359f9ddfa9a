-- Access rights of the sections, kept by the database and not only by the screens. A session with full
-- access (the owner, or an employee without a role) writes every table of its company; any other
-- session writes a table only where one of its role's permissions allows that operation, and some
-- permissions allow an update of a few columns only (a sale lowers a product's stock, it does not
-- change its price). Reading stays open to the whole company. docs/permissions.md shows the same
-- matrix as a table. The service role and direct connections are not limited.

CREATE TABLE velkaro_private.table_rights (
    table_name text NOT NULL,
    operation text NOT NULL CHECK (operation IN ('INSERT', 'UPDATE', 'DELETE')),
    permissions text[] NOT NULL,
    columns text[],  -- an UPDATE may change only these; null: any column
    PRIMARY KEY (table_name, operation, permissions)
);

-- Whole-table writes: the table, the operations and the permissions that allow them.
INSERT INTO velkaro_private.table_rights (table_name, operation, permissions)
SELECT w.table_name, op, w.permissions
FROM (VALUES
    ('companies',                  '{UPDATE}'::text[],               '{settings}'::text[]),
    ('roles',                      '{INSERT,UPDATE,DELETE}',         '{employees,settings}'),
    ('employees',                  '{INSERT,UPDATE,DELETE}',         '{employees}'),
    ('employee_expenses',          '{INSERT,UPDATE,DELETE}',         '{employees}'),
    ('warehouse_groups',           '{INSERT,UPDATE,DELETE}',         '{settings}'),
    ('warehouses',                 '{INSERT,UPDATE,DELETE}',         '{settings}'),
    ('warehouse_store_categories', '{INSERT,UPDATE,DELETE}',         '{settings,delivery_settings}'),
    ('payment_methods',            '{INSERT,UPDATE,DELETE}',         '{settings}'),
    ('categories',                 '{INSERT,UPDATE,DELETE}',         '{inventory}'),
    ('categories',                 '{INSERT}',                       '{income}'),
    ('products',                   '{INSERT,UPDATE,DELETE}',         '{inventory}'),
    ('products',                   '{INSERT}',                       '{income,transfer}'),
    ('product_images',             '{INSERT,UPDATE,DELETE}',         '{inventory,trivo_catalog}'),
    ('product_modifier_groups',    '{INSERT,UPDATE,DELETE}',         '{inventory}'),
    ('product_modifiers',          '{INSERT,UPDATE,DELETE}',         '{inventory}'),
    ('recipes',                    '{INSERT,UPDATE,DELETE}',         '{inventory}'),
    ('sales',                      '{INSERT,UPDATE,DELETE}',         '{sales}'),
    ('sale_items',                 '{INSERT,UPDATE,DELETE}',         '{sales}'),
    ('arrivals',                   '{INSERT,UPDATE,DELETE}',         '{income}'),
    ('arrival_items',              '{INSERT,UPDATE,DELETE}',         '{income}'),
    ('transfers',                  '{INSERT,UPDATE,DELETE}',         '{transfer}'),
    ('transfer_items',             '{INSERT,UPDATE,DELETE}',         '{transfer}'),
    ('audits',                     '{INSERT,UPDATE,DELETE}',         '{audit}'),
    ('audit_items',                '{INSERT,UPDATE,DELETE}',         '{audit}'),
    ('write_offs',                 '{INSERT,UPDATE,DELETE}',         '{write_offs}'),
    ('write_off_items',            '{INSERT,UPDATE,DELETE}',         '{write_offs}'),
    -- a dish sold in a café writes off its ingredients
    ('write_offs',                 '{INSERT}',                       '{sales}'),
    ('write_off_items',            '{INSERT}',                       '{sales}'),
    ('services',                   '{INSERT,UPDATE,DELETE}',         '{services}'),
    ('clients',                    '{INSERT,UPDATE,DELETE}',         '{clients}'),
    ('clients',                    '{INSERT}',                       '{sales}')
) AS w(table_name, operations, permissions)
CROSS JOIN LATERAL unnest(w.operations) AS op;

-- Narrow updates: the columns a section changes in another section's table.
INSERT INTO velkaro_private.table_rights (table_name, operation, permissions, columns) VALUES
    ('products', 'UPDATE', '{sales}',
     '{quantity,sold_last_30_days,last_sold_at,days_of_stock_left,stock_zone,updated_at}'),
    ('products', 'UPDATE', '{income}', '{quantity,cost_price,price,selling_price,updated_at}'),
    ('products', 'UPDATE', '{transfer,audit,write_offs}', '{quantity,stock_zone,updated_at}'),
    ('products', 'UPDATE', '{trivo_catalog}', '{is_public,b2c_description,b2c_price,image_url,updated_at}'),
    ('clients', 'UPDATE', '{sales}', '{total_spent,debt,purchases_count,updated_at}'),
    ('warehouses', 'UPDATE', '{delivery_settings}', '{address,latitude,longitude,floor_info,updated_at}');

REVOKE ALL ON velkaro_private.table_rights FROM PUBLIC;

-- The columns an update changes.
CREATE FUNCTION velkaro_private.changed_columns(p_new jsonb, p_old jsonb) RETURNS text[]
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT coalesce(array_agg(n.key), '{}') FROM jsonb_each(p_new) n WHERE n.value IS DISTINCT FROM p_old -> n.key
$$;

-- Whether the caller may make this write of this table.
CREATE FUNCTION velkaro_private.may_write(p_table text, p_operation text, p_changed text[]) RETURNS boolean
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_caller text[] := velkaro_private.caller_permissions();
    v_any boolean;
    v_columns text[];
BEGIN
    IF v_caller IS NULL THEN
        RETURN true;
    END IF;
    SELECT bool_or(r.columns IS NULL), array_agg(c) FILTER (WHERE c IS NOT NULL)
    INTO v_any, v_columns
    FROM velkaro_private.table_rights r
    LEFT JOIN LATERAL unnest(r.columns) AS c ON true
    WHERE r.table_name = p_table AND r.operation = p_operation AND r.permissions && v_caller;
    IF v_any THEN
        RETURN true;
    END IF;
    RETURN p_operation = 'UPDATE' AND v_columns IS NOT NULL AND p_changed <@ v_columns;
END
$$;

CREATE FUNCTION velkaro_private.check_rights() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_changed text[];
    v_exists boolean;
BEGIN
    IF auth.role() IS DISTINCT FROM 'authenticated' THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        v_changed := velkaro_private.changed_columns(to_jsonb(NEW), to_jsonb(OLD));
        IF cardinality(v_changed) = 0 OR velkaro_private.may_write(TG_TABLE_NAME, 'UPDATE', v_changed) THEN
            RETURN NEW;
        END IF;
    ELSIF velkaro_private.may_write(TG_TABLE_NAME, TG_OP, NULL) THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    ELSIF TG_OP = 'INSERT' AND EXISTS (SELECT 1 FROM velkaro_private.table_rights r
                                       WHERE r.table_name = TG_TABLE_NAME AND r.operation = 'UPDATE'
                                         AND r.permissions && velkaro_private.caller_permissions()) THEN
        -- An upsert of an existing row becomes an update, which is checked column by column when it
        -- happens; a plain insert of an existing id fails on its key.
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I.%I WHERE id = $1)', TG_TABLE_SCHEMA, TG_TABLE_NAME)
            INTO v_exists USING to_jsonb(NEW) ->> 'id';
        IF v_exists THEN
            RETURN NEW;
        END IF;
    END IF;
    RAISE EXCEPTION 'permission denied for table %', TG_TABLE_NAME
        USING ERRCODE = '42501', HINT = 'The role of this session does not allow this change.';
END
$$;

DO $$
DECLARE
    t text;
BEGIN
    FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' AND tablename <> 'store_categories' LOOP
        EXECUTE format('CREATE TRIGGER check_rights BEFORE INSERT OR UPDATE OR DELETE ON public.%I '
                       'FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_rights()', t);
    END LOOP;
END
$$;

-- The warehouse structure is now in the matrix above (with the narrow address update of the delivery
-- settings), so the policies that allowed only the settings permission give way to it.
DROP POLICY IF EXISTS structure_insert ON public.warehouses;
DROP POLICY IF EXISTS structure_update ON public.warehouses;
DROP POLICY IF EXISTS structure_delete ON public.warehouses;
DROP POLICY IF EXISTS structure_insert ON public.warehouse_groups;
DROP POLICY IF EXISTS structure_update ON public.warehouse_groups;
DROP POLICY IF EXISTS structure_delete ON public.warehouse_groups;

-- Deleting a role or an employee needs the access they grant, as giving it does.
CREATE FUNCTION velkaro_private.check_role_delete() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    IF NOT velkaro_private.may_grant(OLD.permissions, false) THEN
        RAISE EXCEPTION 'full access is needed to grant this access' USING ERRCODE = '42501';
    END IF;
    RETURN OLD;
END
$$;

CREATE TRIGGER check_grant_delete BEFORE DELETE ON public.roles
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_role_delete();

CREATE FUNCTION velkaro_private.check_employee_delete() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_permissions text[];
BEGIN
    IF OLD.role_id IS NOT NULL THEN
        SELECT r.permissions INTO v_permissions FROM public.roles r WHERE r.id = OLD.role_id;
    END IF;
    IF NOT velkaro_private.may_grant(v_permissions, OLD.role_id IS NULL) THEN
        RAISE EXCEPTION 'full access is needed to grant this access' USING ERRCODE = '42501';
    END IF;
    RETURN OLD;
END
$$;

CREATE TRIGGER check_grant_delete BEFORE DELETE ON public.employees
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_employee_delete();

-- A role's PIN is set by those who may write the role.
CREATE OR REPLACE FUNCTION public.set_role_pin(p_role_id text, p_pin text) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM public.roles r WHERE r.id = p_role_id AND r.company_id = auth.company_id()) THEN
        RAISE EXCEPTION 'role not found' USING ERRCODE = 'P0002';
    END IF;
    IF NOT velkaro_private.may_write('roles', 'UPDATE', '{pin_code}') THEN
        RAISE EXCEPTION 'permission denied for table roles' USING ERRCODE = '42501';
    END IF;
    IF coalesce(p_pin, '') = '' THEN
        DELETE FROM velkaro_private.role_pins WHERE role_id = p_role_id;
    ELSE
        INSERT INTO velkaro_private.role_pins (role_id, pin_hash)
        VALUES (p_role_id, velkaro_private.hash_secret(p_pin))
        ON CONFLICT (role_id) DO UPDATE SET pin_hash = excluded.pin_hash;
    END IF;
END
$$;
