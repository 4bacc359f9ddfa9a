-- The marketplace's delivery zones of a store and the areas the platform serves at all. A company
-- reads and writes only the zones of its own warehouses, and a session with a role writes them only
-- with the delivery settings permission; the served areas are a shared list every signed-in session
-- reads and only the platform (the service role) writes.

CREATE TABLE public.delivery_zones (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    warehouse_id text NOT NULL REFERENCES public.warehouses (id) ON DELETE CASCADE,
    company_id text,
    zone_type text,
    name text,
    geo_name text,
    center_lat double precision,
    center_lng double precision,
    radius_km double precision,
    polygon_points jsonb,
    delivery_fee double precision,
    free_delivery_from double precision,
    min_order_amount double precision,
    estimated_minutes integer,
    priority integer,
    -- A new zone is in force until the store switches it off.
    is_active boolean NOT NULL DEFAULT true,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at text
);

CREATE TABLE public.ecosystem_zones (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    name text,
    polygon_points jsonb,
    center_lat double precision,
    center_lng double precision,
    radius_km double precision,
    is_active boolean NOT NULL DEFAULT true,
    created_at timestamptz NOT NULL DEFAULT now()
);

CREATE INDEX ON public.delivery_zones (warehouse_id, priority);

GRANT SELECT, INSERT, UPDATE, DELETE ON public.delivery_zones TO authenticated;
GRANT SELECT ON public.ecosystem_zones TO authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.delivery_zones, public.ecosystem_zones TO service_role;
REVOKE ALL ON public.delivery_zones, public.ecosystem_zones FROM anon;
-- The default privileges give a company's sessions every write; the served areas are the platform's.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.ecosystem_zones FROM authenticated;
REVOKE TRUNCATE ON public.delivery_zones FROM authenticated;

ALTER TABLE public.delivery_zones ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.delivery_zones FORCE ROW LEVEL SECURITY;
ALTER TABLE public.ecosystem_zones ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.ecosystem_zones FORCE ROW LEVEL SECURITY;

-- A zone belongs to the company of its warehouse (the warehouses' own policy confines them to the
-- session's company), and the company it names must be that one.
CREATE POLICY company_rows ON public.delivery_zones FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = warehouse_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = warehouse_id AND w.organization_id = company_id));
CREATE POLICY shared_read ON public.ecosystem_zones FOR SELECT TO authenticated USING (true);

INSERT INTO velkaro_private.table_rights (table_name, operation, permissions) VALUES
    ('delivery_zones', 'INSERT', '{delivery_settings}'),
    ('delivery_zones', 'UPDATE', '{delivery_settings}'),
    ('delivery_zones', 'DELETE', '{delivery_settings}');

CREATE TRIGGER check_rights BEFORE INSERT OR UPDATE OR DELETE ON public.delivery_zones
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_rights();
