-- Row-level security on every table: a signed-in token reaches only its own company's rows, line tables
-- through their parent. anon has no table privileges at all; service_role bypasses the policies.

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO authenticated, service_role;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM anon;

DO $$
DECLARE
    t text;
BEGIN
    FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' LOOP
        EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
        EXECUTE format('ALTER TABLE public.%I FORCE ROW LEVEL SECURITY', t);
    END LOOP;

    FOREACH t IN ARRAY ARRAY['roles', 'warehouse_groups', 'employees', 'categories', 'products', 'sales',
                             'arrivals', 'transfers', 'audits', 'services', 'clients', 'write_offs',
                             'employee_expenses', 'payment_methods'] LOOP
        EXECUTE format('CREATE POLICY company_rows ON public.%I FOR ALL TO authenticated '
                       'USING (company_id = auth.company_id()) WITH CHECK (company_id = auth.company_id())', t);
    END LOOP;
END
$$;

CREATE POLICY company_rows ON public.companies FOR ALL TO authenticated
    USING (id = auth.company_id()) WITH CHECK (id = auth.company_id());

CREATE POLICY company_rows ON public.warehouses FOR ALL TO authenticated
    USING (organization_id = auth.company_id()) WITH CHECK (organization_id = auth.company_id());

-- Line tables: the parent row must be visible, which its own policy decides.
CREATE POLICY company_rows ON public.product_images FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.products p WHERE p.id = product_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.products p WHERE p.id = product_id));

CREATE POLICY company_rows ON public.sale_items FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.sales s WHERE s.id = sale_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.sales s WHERE s.id = sale_id));

CREATE POLICY company_rows ON public.arrival_items FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.arrivals a WHERE a.id = arrival_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.arrivals a WHERE a.id = arrival_id));

CREATE POLICY company_rows ON public.transfer_items FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.transfers t WHERE t.id = transfer_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.transfers t WHERE t.id = transfer_id));

CREATE POLICY company_rows ON public.audit_items FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.audits a WHERE a.id = audit_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.audits a WHERE a.id = audit_id));

CREATE POLICY company_rows ON public.write_off_items FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.write_offs w WHERE w.id = write_off_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.write_offs w WHERE w.id = write_off_id));

CREATE POLICY company_rows ON public.warehouse_store_categories FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = warehouse_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.warehouses w WHERE w.id = warehouse_id));

CREATE POLICY company_rows ON public.product_modifier_groups FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.products p WHERE p.id = product_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.products p WHERE p.id = product_id));

CREATE POLICY company_rows ON public.product_modifiers FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.product_modifier_groups g WHERE g.id = group_id))
    WITH CHECK (EXISTS (SELECT 1 FROM public.product_modifier_groups g WHERE g.id = group_id));

-- Both ends of a recipe must be the company's products.
CREATE POLICY company_rows ON public.recipes FOR ALL TO authenticated
    USING (EXISTS (SELECT 1 FROM public.products p WHERE p.id = dish_id)
           AND (ingredient_id IS NULL OR EXISTS (SELECT 1 FROM public.products p WHERE p.id = ingredient_id)))
    WITH CHECK (EXISTS (SELECT 1 FROM public.products p WHERE p.id = dish_id)
                AND (ingredient_id IS NULL OR EXISTS (SELECT 1 FROM public.products p WHERE p.id = ingredient_id)));

-- The storefront categories are a shared list: readable when signed in, written only by the service.
CREATE POLICY shared_read ON public.store_categories FOR SELECT TO authenticated USING (true);
