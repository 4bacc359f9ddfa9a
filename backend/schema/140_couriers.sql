-- Couriers of a store and the store's side of the marketplace's figures.
--
-- A courier delivers for a warehouse either as its own (staff) courier, `couriers.warehouse_id`, or
-- through a link, `courier_warehouse`; a store invites couriers by phone number, `courier_invitations`.
-- A company sees the couriers of its warehouses (own or linked) besides those on its orders, and with
-- the delivery settings permission it may: switch its own couriers off and on (`is_active`, only of
-- couriers whose warehouse is its own: nobody switches a courier off for the whole platform), let its
-- own courier go (`warehouse_id` to none), end a link (`is_active`, `left_at`) and withdraw an
-- invitation. Everything else about a courier is the platform's. Adding a courier goes through
-- `rpc_invite_store_courier`; the store's debt to the marketplace comes from
-- `rpc_warehouse_debt_summary`. Both refuse a warehouse of another company and a session without the
-- delivery settings permission.

ALTER TABLE public.couriers
    ADD COLUMN transport_type text,
    ADD COLUMN is_active boolean DEFAULT true,
    ADD COLUMN is_online boolean DEFAULT false,
    ADD COLUMN courier_type text DEFAULT 'freelance',
    ADD COLUMN warehouse_id text REFERENCES public.warehouses (id) ON DELETE SET NULL;
CREATE UNIQUE INDEX couriers_phone ON public.couriers (phone) WHERE phone IS NOT NULL;
CREATE INDEX ON public.couriers (warehouse_id, created_at);

-- What the marketplace earned on an order, what its courier earned, and the order's whole amount.
ALTER TABLE public.delivery_orders
    ADD COLUMN total double precision,
    ADD COLUMN platform_earning double precision,
    ADD COLUMN courier_earning double precision;

CREATE TABLE public.courier_warehouse (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    courier_id text NOT NULL REFERENCES public.couriers (id) ON DELETE CASCADE,
    warehouse_id text NOT NULL REFERENCES public.warehouses (id) ON DELETE CASCADE,
    is_active boolean NOT NULL DEFAULT true,
    joined_at timestamptz NOT NULL DEFAULT now(),
    left_at timestamp,
    created_at timestamptz NOT NULL DEFAULT now(),
    UNIQUE (courier_id, warehouse_id)
);

CREATE TABLE public.courier_invitations (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    warehouse_id text NOT NULL REFERENCES public.warehouses (id) ON DELETE CASCADE,
    courier_id text REFERENCES public.couriers (id) ON DELETE SET NULL,
    phone text,
    name text,
    transport_type text,
    status text DEFAULT 'pending',
    created_at timestamptz DEFAULT now()
);

CREATE INDEX ON public.courier_warehouse (warehouse_id);
CREATE INDEX ON public.courier_invitations (warehouse_id, created_at);

GRANT SELECT, UPDATE ON public.couriers, public.courier_warehouse TO authenticated;
GRANT SELECT, DELETE ON public.courier_invitations TO authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.courier_warehouse, public.courier_invitations TO service_role;
REVOKE ALL ON public.courier_warehouse, public.courier_invitations FROM anon;
-- The default privileges give a company's sessions every write; here they have only the ones above.
REVOKE INSERT, DELETE, TRUNCATE ON public.couriers, public.courier_warehouse FROM authenticated;
REVOKE INSERT, UPDATE, TRUNCATE ON public.courier_invitations FROM authenticated;

ALTER TABLE public.courier_warehouse ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.courier_warehouse FORCE ROW LEVEL SECURITY;
ALTER TABLE public.courier_invitations ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.courier_invitations FORCE ROW LEVEL SECURITY;

-- Links and invitations belong to the company of their warehouse (the warehouses' own policies confine
-- them to the session's company and its allowed warehouses).
CREATE POLICY company_rows ON public.courier_warehouse FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = courier_warehouse.warehouse_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = courier_warehouse.warehouse_id));
CREATE POLICY company_rows ON public.courier_invitations FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = courier_invitations.warehouse_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = courier_invitations.warehouse_id));

-- A courier is seen by the companies he delivers for; only a company's own couriers may be changed,
-- and the change leaves him either its own or nobody's. The row's own columns are named with their
-- table: inside the sub-selects a bare `id` would be the inner table's. (So was it in the policies of
-- the orders' couriers and customers, which therefore matched no row; they are made again here.)
CREATE POLICY store_couriers ON public.couriers FOR SELECT TO authenticated
    USING (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = couriers.warehouse_id)
           OR EXISTS (SELECT 1 FROM public.courier_warehouse cw WHERE cw.courier_id = couriers.id));
DROP POLICY company_rows ON public.couriers;
CREATE POLICY company_rows ON public.couriers FOR SELECT TO authenticated
    USING (EXISTS (SELECT 1 FROM public.delivery_orders o WHERE o.courier_id = couriers.id));
DROP POLICY company_rows ON public.customers;
CREATE POLICY company_rows ON public.customers FOR SELECT TO authenticated
    USING (EXISTS (SELECT 1 FROM public.delivery_orders o WHERE o.customer_id = customers.id));
CREATE POLICY own_couriers ON public.couriers FOR UPDATE TO authenticated
    USING (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = couriers.warehouse_id))
    WITH CHECK (couriers.warehouse_id IS NULL
                OR EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = couriers.warehouse_id));

-- A company's session changes only the named columns of a courier or a link, and lets a courier go
-- only by clearing his warehouse, never by handing him to another.
CREATE FUNCTION velkaro_private.check_courier_change() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_changed text[];
BEGIN
    IF auth.role() IS DISTINCT FROM 'authenticated' THEN
        RETURN NEW;
    END IF;
    v_changed := velkaro_private.changed_columns(to_jsonb(NEW), to_jsonb(OLD));
    IF NOT v_changed <@ TG_ARGV::text[] THEN
        RAISE EXCEPTION 'only % of % may be changed', array_to_string(TG_ARGV, ', '), TG_TABLE_NAME
            USING ERRCODE = '42501';
    END IF;
    IF TG_TABLE_NAME = 'couriers' AND NEW.warehouse_id IS DISTINCT FROM OLD.warehouse_id
       AND NEW.warehouse_id IS NOT NULL THEN
        RAISE EXCEPTION 'a courier cannot be handed to another warehouse' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION velkaro_private.check_courier_change() FROM PUBLIC;

-- The checks concern a company's own statements; the procedures below, running as their owner, make
-- their writes past them.
CREATE TRIGGER check_change BEFORE UPDATE ON public.couriers
    FOR EACH ROW WHEN (current_user = 'authenticated')
    EXECUTE FUNCTION velkaro_private.check_courier_change('is_active', 'warehouse_id');
CREATE TRIGGER check_change BEFORE UPDATE ON public.courier_warehouse
    FOR EACH ROW WHEN (current_user = 'authenticated')
    EXECUTE FUNCTION velkaro_private.check_courier_change('is_active', 'left_at');

-- A session with a role manages couriers only with the delivery settings permission.
INSERT INTO velkaro_private.table_rights (table_name, operation, permissions, columns) VALUES
    ('couriers', 'UPDATE', '{delivery_settings}', '{is_active,warehouse_id}'),
    ('courier_warehouse', 'UPDATE', '{delivery_settings}', '{is_active,left_at}'),
    ('courier_invitations', 'DELETE', '{delivery_settings}', NULL);

CREATE TRIGGER check_rights BEFORE INSERT OR UPDATE OR DELETE ON public.couriers
    FOR EACH ROW WHEN (current_user = 'authenticated') EXECUTE FUNCTION velkaro_private.check_rights();
CREATE TRIGGER check_rights BEFORE INSERT OR UPDATE OR DELETE ON public.courier_warehouse
    FOR EACH ROW WHEN (current_user = 'authenticated') EXECUTE FUNCTION velkaro_private.check_rights();
CREATE TRIGGER check_rights BEFORE INSERT OR UPDATE OR DELETE ON public.courier_invitations
    FOR EACH ROW WHEN (current_user = 'authenticated') EXECUTE FUNCTION velkaro_private.check_rights();

-- The procedures' common door: the warehouse is one the session may use, and the session may manage
-- deliveries. Raises otherwise.
CREATE FUNCTION velkaro_private.require_delivery_warehouse(p_warehouse_id text) RETURNS void
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_permissions text[] := velkaro_private.caller_permissions();
    v_allowed text[] := auth.allowed_warehouses();
BEGIN
    IF auth.company_id() IS NULL
       OR NOT EXISTS (SELECT 1 FROM public.warehouses w
                      WHERE w.id = p_warehouse_id AND w.organization_id = auth.company_id())
       OR (v_allowed IS NOT NULL AND NOT p_warehouse_id = ANY (v_allowed)) THEN
        RAISE EXCEPTION 'Склад не найден' USING ERRCODE = '42501';
    END IF;
    IF v_permissions IS NOT NULL AND NOT 'delivery_settings' = ANY (v_permissions) THEN
        RAISE EXCEPTION 'Недостаточно прав для управления доставкой' USING ERRCODE = '42501';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION velkaro_private.require_delivery_warehouse(text) FROM PUBLIC;

-- Links a courier to the warehouse, creating him when the phone number is new, and records the
-- invitation. Answers what it did (`action`) and the courier's name.
CREATE FUNCTION public.rpc_invite_store_courier(p_phone text, p_name text, p_warehouse_id text,
                                                p_transport_type text) RETURNS jsonb
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_name text := nullif(btrim(coalesce(p_name, '')), '');
    v_courier public.couriers;
    v_action text;
BEGIN
    PERFORM velkaro_private.require_delivery_warehouse(p_warehouse_id);
    IF p_phone IS NULL OR p_phone !~ '^\+[0-9]{9,15}$' THEN
        RAISE EXCEPTION 'Некорректный номер телефона' USING ERRCODE = '22023';
    END IF;
    IF p_transport_type IS NULL OR p_transport_type NOT IN ('bicycle', 'motorcycle', 'scooter', 'truck') THEN
        RAISE EXCEPTION 'Неизвестный вид транспорта' USING ERRCODE = '22023';
    END IF;
    IF length(coalesce(v_name, '')) > 100 THEN
        RAISE EXCEPTION 'Слишком длинное имя' USING ERRCODE = '22023';
    END IF;

    SELECT * INTO v_courier FROM public.couriers c WHERE c.phone = p_phone FOR UPDATE;
    IF v_courier.id IS NULL THEN
        INSERT INTO public.couriers (name, phone, transport_type, courier_type, warehouse_id)
        VALUES (v_name, p_phone, p_transport_type, 'store', p_warehouse_id)
        RETURNING * INTO v_courier;
        v_action := 'CREATED';
    ELSIF EXISTS (SELECT 1 FROM public.courier_warehouse cw
                  WHERE cw.courier_id = v_courier.id AND cw.warehouse_id = p_warehouse_id AND cw.is_active)
          OR v_courier.warehouse_id = p_warehouse_id THEN
        v_action := 'ALREADY_LINKED';
    ELSE
        v_action := 'EXISTING_LINKED';
    END IF;

    IF v_action <> 'ALREADY_LINKED' THEN
        INSERT INTO public.courier_warehouse (courier_id, warehouse_id)
        VALUES (v_courier.id, p_warehouse_id)
        ON CONFLICT (courier_id, warehouse_id) DO UPDATE SET is_active = true, left_at = NULL, joined_at = now();
        -- A new courier still has to accept; one already on the platform is linked at once.
        INSERT INTO public.courier_invitations (warehouse_id, courier_id, phone, name, transport_type, status)
        VALUES (p_warehouse_id, v_courier.id, p_phone, v_name, p_transport_type,
                CASE WHEN v_action = 'CREATED' THEN 'pending' ELSE 'accepted' END);
    END IF;
    RETURN jsonb_build_object('action', v_action, 'courier_id', v_courier.id,
                              'courier_name', coalesce(v_courier.name, v_name));
END
$$;

-- The warehouse's debt to the marketplace: its commission on the delivered orders the customer paid in
-- cash (the store took the money), this week, this month and in all, with the number of deliveries.
CREATE FUNCTION public.rpc_warehouse_debt_summary(p_warehouse_id text) RETURNS jsonb
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public
AS $$
DECLARE
    v_result jsonb;
BEGIN
    PERFORM velkaro_private.require_delivery_warehouse(p_warehouse_id);
    SELECT jsonb_build_object(
               'week_debt', coalesce(sum(o.platform_earning) FILTER (
                   WHERE o.payment_method = 'cash' AND o.created_at >= date_trunc('week', now())), 0),
               'month_debt', coalesce(sum(o.platform_earning) FILTER (
                   WHERE o.payment_method = 'cash' AND o.created_at >= date_trunc('month', now())), 0),
               'total_debt', coalesce(sum(o.platform_earning) FILTER (WHERE o.payment_method = 'cash'), 0),
               'total_deliveries', count(*))
    INTO v_result
    FROM public.delivery_orders o
    WHERE o.warehouse_id = p_warehouse_id AND o.status = 'delivered';
    RETURN v_result;
END
$$;

REVOKE ALL ON FUNCTION public.rpc_invite_store_courier(text, text, text, text),
    public.rpc_warehouse_debt_summary(text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.rpc_invite_store_courier(text, text, text, text),
    public.rpc_warehouse_debt_summary(text) TO authenticated, service_role;
