-- The marketplace's delivery orders as the store sees them: the order with its customer, goods and the
-- goods' modifiers, and the courier who carries it. These tables stand in for the delivery platform's
-- own; the platform writes them (with the service role). A company reads only the orders placed with
-- its own warehouses and, through them, those orders' customers, couriers and goods; it never creates
-- or deletes an order and changes only how far the store has got with it: confirmed → assembling and
-- assembling or payment_verified → ready. Every other change of status is the platform's.

CREATE TABLE public.customers (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    name text,
    phone text,
    created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.couriers (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    name text,
    phone text,
    transport text,
    created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.delivery_orders (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    warehouse_id text NOT NULL REFERENCES public.warehouses (id),
    customer_id text REFERENCES public.customers (id),
    courier_id text REFERENCES public.couriers (id),
    order_number text,
    status text NOT NULL DEFAULT 'pending',
    delivery_type text,
    items_total double precision,
    delivery_fee double precision,
    payment_method text,
    delivery_address text,
    customer_note text,
    requested_transport text,
    approved_transport text,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz
);

CREATE TABLE public.delivery_order_items (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    order_id text NOT NULL REFERENCES public.delivery_orders (id) ON DELETE CASCADE,
    product_id text,
    name text,
    quantity double precision,
    price double precision,
    total double precision,
    created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.delivery_order_item_modifiers (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    item_id text NOT NULL REFERENCES public.delivery_order_items (id) ON DELETE CASCADE,
    modifier_name text,
    price double precision
);

CREATE INDEX ON public.delivery_orders (warehouse_id, created_at);
CREATE INDEX ON public.delivery_orders (customer_id);
CREATE INDEX ON public.delivery_orders (courier_id);
CREATE INDEX ON public.delivery_order_items (order_id);
CREATE INDEX ON public.delivery_order_item_modifiers (item_id);

GRANT SELECT ON public.customers, public.couriers, public.delivery_order_items,
    public.delivery_order_item_modifiers TO authenticated;
GRANT SELECT, UPDATE ON public.delivery_orders TO authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.customers, public.couriers, public.delivery_orders,
    public.delivery_order_items, public.delivery_order_item_modifiers TO service_role;
REVOKE ALL ON public.customers, public.couriers, public.delivery_orders, public.delivery_order_items,
    public.delivery_order_item_modifiers FROM anon;
-- The default privileges give a company's sessions every write; here they have only their steps.
REVOKE INSERT, DELETE, TRUNCATE ON public.delivery_orders FROM authenticated;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.customers, public.couriers, public.delivery_order_items,
    public.delivery_order_item_modifiers FROM authenticated;

ALTER TABLE public.customers ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.customers FORCE ROW LEVEL SECURITY;
ALTER TABLE public.couriers ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.couriers FORCE ROW LEVEL SECURITY;
ALTER TABLE public.delivery_orders ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.delivery_orders FORCE ROW LEVEL SECURITY;
ALTER TABLE public.delivery_order_items ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.delivery_order_items FORCE ROW LEVEL SECURITY;
ALTER TABLE public.delivery_order_item_modifiers ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.delivery_order_item_modifiers FORCE ROW LEVEL SECURITY;

-- An order belongs to the company of its warehouse (the warehouses' own policy confines them to the
-- session's company); the rest is reached through the company's orders.
CREATE POLICY company_rows ON public.delivery_orders FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = warehouse_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = warehouse_id));
CREATE POLICY company_rows ON public.delivery_order_items FOR SELECT TO authenticated
    USING (EXISTS (SELECT 1 FROM public.delivery_orders o WHERE o.id = order_id));
CREATE POLICY company_rows ON public.delivery_order_item_modifiers FOR SELECT TO authenticated
    USING (EXISTS (SELECT 1 FROM public.delivery_order_items i WHERE i.id = item_id));
CREATE POLICY company_rows ON public.customers FOR SELECT TO authenticated
    USING (EXISTS (SELECT 1 FROM public.delivery_orders o WHERE o.customer_id = id));
CREATE POLICY company_rows ON public.couriers FOR SELECT TO authenticated
    USING (EXISTS (SELECT 1 FROM public.delivery_orders o WHERE o.courier_id = id));

-- A session with a role moves an order on only with the delivery orders permission.
INSERT INTO velkaro_private.table_rights (table_name, operation, permissions, columns) VALUES
    ('delivery_orders', 'UPDATE', '{delivery_orders}', '{status,updated_at}');

CREATE TRIGGER check_rights BEFORE INSERT OR UPDATE OR DELETE ON public.delivery_orders
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_rights();

-- The store's own steps, for every session of a company (full access included): only the status (and
-- its time) changes, and only along the two steps the store performs.
CREATE FUNCTION velkaro_private.check_delivery_order_step() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
BEGIN
    IF auth.role() IS DISTINCT FROM 'authenticated' THEN
        RETURN NEW;
    END IF;
    IF (to_jsonb(NEW) - 'status' - 'updated_at') IS DISTINCT FROM (to_jsonb(OLD) - 'status' - 'updated_at') THEN
        RAISE EXCEPTION 'only the status of a delivery order may be changed'
            USING ERRCODE = '42501';
    END IF;
    IF NEW.status IS DISTINCT FROM OLD.status
       AND NOT ((OLD.status = 'confirmed' AND NEW.status = 'assembling')
                OR (OLD.status IN ('assembling', 'payment_verified') AND NEW.status = 'ready')) THEN
        RAISE EXCEPTION 'a delivery order cannot go from % to %', OLD.status, NEW.status
            USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION velkaro_private.check_delivery_order_step() FROM PUBLIC;

CREATE TRIGGER check_step BEFORE UPDATE ON public.delivery_orders
    FOR EACH ROW EXECUTE FUNCTION velkaro_private.check_delivery_order_step();
