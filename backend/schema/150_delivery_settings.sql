-- A warehouse's storefront on the marketplace: one row per warehouse with its switch, location,
-- description, logo, banner and hours. Two screens write it, each only its own columns, always by an
-- upsert on warehouse_id or an update by id. A company reads and writes only the rows of its own
-- warehouses (within an employee's allowed warehouses); a session with a role writes them with the
-- settings or the delivery settings permission.
--
-- The storefront sheet (settings) also sends the company's local product categories the backend
-- lacks and their pictures: the settings permission may insert categories and change their name and
-- picture, nothing else of them.

CREATE TABLE public.delivery_settings (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    warehouse_id text NOT NULL UNIQUE REFERENCES public.warehouses (id) ON DELETE CASCADE,
    is_active boolean,
    delivery_radius_km double precision,
    latitude double precision,
    longitude double precision,
    description text,
    use_trivo_couriers boolean,
    logo_url text,
    banner_url text,
    work_start text,
    work_end text,
    is_24h boolean,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

GRANT SELECT, INSERT, UPDATE, DELETE ON public.delivery_settings TO authenticated, service_role;
REVOKE ALL ON public.delivery_settings FROM anon;
REVOKE TRUNCATE ON public.delivery_settings FROM authenticated;

ALTER TABLE public.delivery_settings ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.delivery_settings FORCE ROW LEVEL SECURITY;

-- The warehouses' own policy confines them to the session's company.
CREATE POLICY company_rows ON public.delivery_settings FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = warehouse_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = warehouse_id));
CREATE POLICY warehouse_rights ON public.delivery_settings AS RESTRICTIVE FOR ALL TO authenticated
    USING ((SELECT auth.allowed_warehouses()) IS NULL
           OR warehouse_id = ANY ((SELECT auth.allowed_warehouses())::text[]))
    WITH CHECK ((SELECT auth.allowed_warehouses()) IS NULL
                OR warehouse_id = ANY ((SELECT auth.allowed_warehouses())::text[]));

-- Every write stamps the row; a client never sends the time.
CREATE FUNCTION velkaro_private.touch_delivery_settings() RETURNS trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    NEW.updated_at := now();
    RETURN NEW;
END
$$;
CREATE TRIGGER touch BEFORE UPDATE ON public.delivery_settings
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.touch_delivery_settings();

INSERT INTO velkaro_private.table_rights (table_name, operation, permissions) VALUES
    ('delivery_settings', 'INSERT', '{settings,delivery_settings}'),
    ('delivery_settings', 'UPDATE', '{settings,delivery_settings}'),
    ('delivery_settings', 'DELETE', '{settings,delivery_settings}'),
    ('categories', 'INSERT', '{settings}');
INSERT INTO velkaro_private.table_rights (table_name, operation, permissions, columns) VALUES
    ('categories', 'UPDATE', '{settings}', '{name,image_url}');

-- Triggers fire in name order: the rights see the row as the client sent it, before its stamp.
CREATE TRIGGER check_rights BEFORE INSERT OR UPDATE OR DELETE ON public.delivery_settings
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_rights();

-- This build queues category writes of the settings permission, which older schemas refuse.
CREATE OR REPLACE FUNCTION public.schema_version() RETURNS integer
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT 150
$$;
