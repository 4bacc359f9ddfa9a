-- Tables of the application. Ids are text (devices make UUIDs); times are kept as the ISO-8601 text the
-- devices send; flags are booleans. Line tables reference their parent so selects can embed them.

CREATE TABLE public.companies (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    title text NOT NULL,
    name text,
    owner_name text,
    created_at text,
    updated_at text
);

CREATE TABLE public.roles (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    name text,
    permissions text[],
    pin_code text,
    is_system boolean DEFAULT false,
    created_at text
);

CREATE TABLE public.warehouse_groups (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    name text,
    created_at text
);

CREATE TABLE public.employees (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    name text,
    role_id text,
    role text,
    pin_code text,
    allowed_warehouses text,
    is_active boolean DEFAULT true,
    inn text,
    passport_number text,
    passport_issued_by text,
    passport_issued_date text,
    phone text,
    photo_url text,
    salary_type text,
    salary_amount double precision,
    salary_auto_deduct boolean DEFAULT false,
    created_at text,
    updated_at text
);

-- The company of a warehouse is kept in organization_id.
CREATE TABLE public.warehouses (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    organization_id text,
    group_id text,
    name text,
    address text,
    latitude double precision,
    longitude double precision,
    floor_info text,
    created_at text,
    updated_at text
);

CREATE TABLE public.categories (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    name text,
    description text,
    icon_name text,
    parent_id text,
    image_url text,
    created_at text,
    updated_at text
);

-- One row per product and warehouse. Both the device's and the catalogue's names of the price and stock
-- limits exist, since both are written.
CREATE TABLE public.products (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    warehouse_id text,
    category_id text,
    name text,
    sku text,
    barcode text,
    description text,
    cost_price double precision,
    price double precision,
    selling_price double precision,
    quantity integer DEFAULT 0,
    min_stock integer,
    max_stock integer,
    min_quantity integer,
    max_quantity integer,
    critical_min integer,
    sold_last_30_days integer,
    days_of_stock_left double precision,
    stock_zone text,
    last_sold_at text,
    image_url text,
    is_public boolean DEFAULT false,
    b2c_description text,
    b2c_price double precision,
    product_type text,
    created_at text,
    updated_at text
);

CREATE TABLE public.product_images (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    product_id text REFERENCES public.products (id) ON DELETE CASCADE,
    image_url text,
    sort_order integer,
    created_at text
);

CREATE TABLE public.sales (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    employee_id text,
    client_id text,
    client_name text,
    warehouse_id text,
    total_amount double precision,
    discount_amount double precision,
    received_amount double precision,
    payment_method text,
    status text,
    notes text,
    sale_type text,
    created_at text,
    updated_at text
);

CREATE TABLE public.sale_items (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    sale_id text REFERENCES public.sales (id) ON DELETE CASCADE,
    product_id text,
    product_name text,
    quantity integer,
    selling_price double precision,
    cost_price double precision,
    discount_amount double precision,
    item_type text,
    executor_id text,
    executor_name text,
    created_at text
);

CREATE TABLE public.arrivals (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    employee_id text,
    warehouse_id text,
    supplier text,
    status text,
    total_amount double precision,
    notes text,
    created_at text,
    updated_at text
);

CREATE TABLE public.arrival_items (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    arrival_id text REFERENCES public.arrivals (id) ON DELETE CASCADE,
    product_id text,
    product_name text,
    quantity integer,
    cost_price double precision,
    selling_price double precision,
    created_at text
);

CREATE TABLE public.transfers (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    from_warehouse_id text,
    to_warehouse_id text,
    from_warehouse_name text,
    to_warehouse_name text,
    sender_employee_id text,
    sender_employee_name text,
    receiver_employee_id text,
    receiver_employee_name text,
    status text,
    total_amount double precision,
    sender_notes text,
    receiver_notes text,
    sender_photos text,
    receiver_photos text,
    pricing_mode text,
    created_at text,
    updated_at text
);

CREATE TABLE public.transfer_items (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    transfer_id text REFERENCES public.transfers (id) ON DELETE CASCADE,
    product_id text,
    product_name text,
    product_sku text,
    product_barcode text,
    quantity_sent integer,
    quantity_received integer,
    cost_price double precision,
    created_at text
);

CREATE TABLE public.audits (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    warehouse_id text,
    warehouse_name text,
    employee_id text,
    employee_name text,
    type text,
    status text,
    category_id text,
    category_name text,
    notes text,
    started_at text,
    completed_at text,
    created_at text,
    updated_at text
);

CREATE TABLE public.audit_items (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    audit_id text REFERENCES public.audits (id) ON DELETE CASCADE,
    product_id text,
    product_name text,
    product_sku text,
    product_barcode text,
    product_image_url text,
    snapshot_quantity integer,
    movements_during_audit integer,
    actual_quantity integer,
    cost_price double precision,
    is_checked boolean DEFAULT false,
    comment text,
    photos text,
    created_at text
);

CREATE TABLE public.services (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    name text,
    category text,
    description text,
    price double precision,
    duration_minutes integer,
    is_active boolean DEFAULT true,
    image_url text,
    created_at text,
    updated_at text
);

CREATE TABLE public.clients (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    name text,
    phone text,
    email text,
    type text,
    total_spent double precision,
    debt double precision,
    purchases_count integer,
    notes text,
    is_active boolean DEFAULT true,
    created_at text,
    updated_at text
);

CREATE TABLE public.write_offs (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    warehouse_id text,
    employee_id text,
    employee_name text,
    total_cost double precision,
    items_count integer,
    status text,
    created_at text
);

CREATE TABLE public.write_off_items (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    write_off_id text REFERENCES public.write_offs (id) ON DELETE CASCADE,
    product_id text,
    product_name text,
    quantity integer,
    cost_price double precision,
    reason text,
    comment text,
    created_at text
);

CREATE TABLE public.employee_expenses (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    warehouse_id text,
    employee_id text,
    employee_name text,
    amount double precision,
    comment text,
    created_by text,
    status text,
    deleted_by text,
    deleted_at text,
    created_at text
);

CREATE TABLE public.payment_methods (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    company_id text,
    name text,
    is_active boolean DEFAULT true,
    qr_image_url text,
    created_at text,
    updated_at text
);

-- Shared catalogue of storefront categories, the same for every company.
CREATE TABLE public.store_categories (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    name text,
    name_kg text,
    icon text,
    color text,
    sort_order integer,
    is_active boolean DEFAULT true,
    created_at text
);

CREATE TABLE public.warehouse_store_categories (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    warehouse_id text REFERENCES public.warehouses (id) ON DELETE CASCADE,
    store_category_id text,
    created_at text
);

CREATE TABLE public.product_modifier_groups (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    product_id text REFERENCES public.products (id) ON DELETE CASCADE,
    name text,
    type text,
    min_selections integer,
    max_selections integer,
    sort_order integer,
    created_at text
);

CREATE TABLE public.product_modifiers (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    group_id text REFERENCES public.product_modifier_groups (id) ON DELETE CASCADE,
    name text,
    price_delta double precision,
    is_default boolean DEFAULT false,
    is_available boolean DEFAULT true,
    sort_order integer,
    created_at text
);

-- A dish and each of its ingredients are products; two references to one table, so an embed names the
-- key it follows (recipes?select=*,products!recipes_ingredient_id_fkey(*)).
CREATE TABLE public.recipes (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    dish_id text REFERENCES public.products (id) ON DELETE CASCADE,
    ingredient_id text REFERENCES public.products (id) ON DELETE CASCADE,
    quantity_required double precision,
    created_at text
);

-- What the row-level policies filter on.
CREATE INDEX ON public.roles (company_id);
CREATE INDEX ON public.warehouse_groups (company_id);
CREATE INDEX ON public.employees (company_id);
CREATE INDEX ON public.employees (pin_code);
CREATE INDEX ON public.warehouses (organization_id);
CREATE INDEX ON public.categories (company_id);
CREATE INDEX ON public.products (company_id, warehouse_id);
CREATE INDEX ON public.product_images (product_id);
CREATE INDEX ON public.sales (company_id);
CREATE INDEX ON public.sale_items (sale_id);
CREATE INDEX ON public.arrivals (company_id);
CREATE INDEX ON public.arrival_items (arrival_id);
CREATE INDEX ON public.transfers (company_id);
CREATE INDEX ON public.transfer_items (transfer_id);
CREATE INDEX ON public.audits (company_id);
CREATE INDEX ON public.audit_items (audit_id);
CREATE INDEX ON public.services (company_id);
CREATE INDEX ON public.clients (company_id);
CREATE INDEX ON public.write_offs (company_id);
CREATE INDEX ON public.write_off_items (write_off_id);
CREATE INDEX ON public.employee_expenses (company_id);
CREATE INDEX ON public.payment_methods (company_id);
CREATE INDEX ON public.warehouse_store_categories (warehouse_id);
CREATE INDEX ON public.product_modifier_groups (product_id);
CREATE INDEX ON public.product_modifiers (group_id);
CREATE INDEX ON public.recipes (dish_id);
CREATE INDEX ON public.recipes (ingredient_id);
