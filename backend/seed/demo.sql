-- Demo company for the local backend: two warehouses in one group, categories, products, clients,
-- payment methods, services with customers' requests, two roles and two employees.
--
-- Demo sign-in (printed by scripts/run; lines starting with "-- login:" are read by it):
-- login: employee "demo-admin", role PIN "4821" (Администратор, all sections)
-- login: employee "demo-cashier", role PIN "1357" (Кассир: sales, clients)
--
-- Role PINs are stored as salted bcrypt hashes, never in the clear.

BEGIN;

INSERT INTO public.companies (id, title, name, owner_name, created_at, updated_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Демо компания', 'Демо компания', 'Айбек Садыков',
     '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000');

INSERT INTO public.roles (id, company_id, name, permissions, pin_code, is_system, created_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000101', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Администратор',
     '{dashboard,sales,income,transfer,audit,write_offs,inventory,services,clients,employees,reports,settings,delivery_orders,delivery_settings,trivo_catalog}',
     extensions.crypt('4821', extensions.gen_salt('bf', 10)), false, '2025-01-10T09:00:00.000'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000102', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Кассир',
     '{sales,clients}', extensions.crypt('1357', extensions.gen_salt('bf', 10)), false, '2025-01-10T09:00:00.000');

INSERT INTO public.warehouse_groups (id, company_id, name, created_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000201', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Бишкек',
     '2025-01-10T09:00:00.000');

INSERT INTO public.warehouses (id, organization_id, group_id, name, address, latitude, longitude, floor_info,
                               created_at, updated_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000201', 'Центральный склад', 'ул. Киевская, 77', 42.87462, 74.60376,
     '1 этаж', '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000302', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000201', 'Магазин на Советской', 'ул. Советская, 120', 42.86941, 74.61204,
     NULL, '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000');

INSERT INTO public.employees (id, company_id, name, role_id, role, pin_code, allowed_warehouses, is_active, phone,
                              salary_type, salary_amount, salary_auto_deduct, created_at, updated_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000401', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Нурлан Осмонов',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000101', 'admin', 'demo-admin', NULL, true, '+996 555 100 200', 'monthly',
     45000, false, '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000402', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Айгуль Бекова',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000102', 'cashier', 'demo-cashier', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000302',
     true, '+996 700 300 400', 'monthly', 30000, false, '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000');

INSERT INTO public.categories (id, company_id, name, created_at, updated_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000501', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Напитки',
     '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000502', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Бакалея',
     '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000503', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Бытовая химия',
     '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000');

-- The same catalogue in both warehouses, with different stock.
INSERT INTO public.products (id, company_id, warehouse_id, category_id, name, sku, barcode, cost_price, price,
                             selling_price, quantity, min_stock, max_stock, min_quantity, max_quantity, stock_zone,
                             is_public, product_type, created_at, updated_at)
SELECT '6f1c2a7e-0d4b-4c1e-9a51-3d2f0000' || w.n || p.n,
       '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001',
       '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000' || w.id_suffix,
       '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000' || p.category,
       p.name, p.sku, p.barcode, p.cost, p.price, p.price, p.qty * w.factor, p.min_stock, p.max_stock,
       p.min_stock, p.max_stock, NULL, false, 'retail', '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000'
FROM (VALUES ('61', '301', 1), ('62', '302', 0)) AS w(n, id_suffix, factor),
     (VALUES ('01', '501', 'Вода минеральная 0,5 л', 'DR-001', '4870001000017', 25.0, 40.0, 120, 20, 200),
             ('02', '501', 'Сок яблочный 1 л', 'DR-002', '4870001000024', 70.0, 110.0, 35, 10, 80),
             ('03', '501', 'Чай чёрный 100 пакетиков', 'DR-003', '4870001000031', 180.0, 260.0, 8, 10, 50),
             ('04', '502', 'Рис девзира 1 кг', 'GR-001', '4870001000048', 120.0, 170.0, 60, 15, 150),
             ('05', '502', 'Мука высший сорт 2 кг', 'GR-002', '4870001000055', 95.0, 140.0, 2, 10, 100),
             ('06', '502', 'Масло подсолнечное 1 л', 'GR-003', '4870001000062', 150.0, 205.0, 40, 12, 60),
             ('07', '503', 'Средство для посуды 500 мл', 'HC-001', '4870001000079', 85.0, 130.0, 0, 5, 40),
             ('08', '503', 'Стиральный порошок 3 кг', 'HC-002', '4870001000086', 420.0, 590.0, 14, 5, 30))
         AS p(n, category, name, sku, barcode, cost, price, qty, min_stock, max_stock);

INSERT INTO public.clients (id, company_id, name, phone, email, type, total_spent, debt, purchases_count, notes,
                            is_active, created_at, updated_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000701', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Азамат Джумабаев',
     '+996 555 111 222', NULL, 'retail', 12500, 0, 9, NULL, true, '2025-01-11T10:00:00.000',
     '2025-01-11T10:00:00.000'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000702', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'ОсОО «Ала-Тоо Маркет»',
     '+996 312 900 100', 'zakup@alatoo.kg', 'wholesale', 184000, 15000, 21, 'Оплата по безналу',
     true, '2025-01-11T10:00:00.000', '2025-01-11T10:00:00.000'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000703', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Мээрим Токтогулова',
     '+996 777 444 555', NULL, 'vip', 56000, 0, 34, NULL, true, '2025-01-11T10:00:00.000',
     '2025-01-11T10:00:00.000');

INSERT INTO public.payment_methods (id, company_id, name, is_active, qr_image_url, created_at, updated_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000801', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Наличные', true, NULL,
     '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000802', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Перевод по QR', true, NULL,
     '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000');

INSERT INTO public.services (id, company_id, name, category, description, price, duration_minutes, is_active,
                             created_at, updated_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000901', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Доставка по городу',
     'Доставка', 'В пределах Бишкека', 200, 60, true, '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000902', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'Подарочная упаковка',
     'Упаковка', NULL, 150, 10, true, '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000');

-- Requests of customers of the marketplace, at times relative to the seeding.
INSERT INTO public.service_requests (id, company_id, service_id, customer_name, customer_phone, address, description,
                                     status, price_final, notes, created_at, completed_at)
SELECT '6f1c2a7e-0d4b-4c1e-9a51-3d2f0000095' || r.n, '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001',
       '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000' || r.service, r.customer, r.phone, r.address, r.description, r.status,
       r.price, r.notes, to_char(localtimestamp - r.age, 'YYYY-MM-DD"T"HH24:MI:SS.MS'),
       CASE WHEN r.status = 'completed' THEN to_char(localtimestamp - r.age + interval '3 hours',
                                                     'YYYY-MM-DD"T"HH24:MI:SS.MS') END
FROM (VALUES
    ('1', '901', 'Айжан', '+996 555 123 456', 'мкр. Асанбай, 12, кв. 40', 'Доставить к 18:00', 'pending', NULL::float8,
     NULL, interval '25 minutes'),
    ('2', '902', 'Бакыт', '+996 700 654 321', 'ул. Токтогула, 98', NULL, 'accepted', NULL, NULL, interval '5 hours'),
    ('3', '901', NULL, NULL, 'ТЦ «Дордой Плаза», 2 этаж', 'Два пакета, хрупкое', 'in_progress', NULL, NULL,
     interval '30 hours'),
    ('4', '902', 'Нуриза', '+996 777 000 111', 'ул. Ахунбаева, 7', NULL, 'completed', 180, 'Упаковали в крафт',
     interval '3 days'),
    ('5', '901', 'Эрлан', '+996 555 987 654', 'с. Чон-Арык', 'За городом', 'cancelled', NULL, NULL, interval '6 days'))
    AS r(n, service, customer, phone, address, description, status, price, notes, age);

-- ---------------------------------------------------------------------------------------------------
-- Delivery orders of the marketplace for the central warehouse, one in every status, at times
-- relative to the seeding (newest first on the orders screen). Customers and couriers are the
-- platform's; the store sees them only through its orders.

INSERT INTO public.customers (id, name, phone) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000b01', 'Айгуль', '+996 555 200 301'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000b02', 'Тимур', '+996 700 410 512'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000b03', NULL, NULL);

INSERT INTO public.couriers (id, name, phone, transport) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c01', 'Нурлан', '+996 555 900 100', 'car');

INSERT INTO public.delivery_orders (id, warehouse_id, customer_id, courier_id, order_number, status,
                                    delivery_type, items_total, delivery_fee, payment_method, delivery_address,
                                    customer_note, requested_transport, approved_transport, created_at)
SELECT '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000a' || o.n, '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301',
       '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000b' || o.customer,
       CASE WHEN o.courier THEN '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c01' END,
       o.number, o.status, o.kind, o.items_total, o.fee, o.payment, o.address, o.note, o.requested, o.approved,
       now() - o.age
FROM (VALUES
    ('01', '01', false, '1042', 'pending',                    'store',     1250::float8, 150::float8, 'cash',
     'ул. Киевская, 95, кв. 12', NULL, 'car', NULL, interval '2 minutes'),
    ('02', '02', false, '1041', 'confirmed',                  'store',     860, 120, 'transfer',
     'мкр. Джал, 23, кв. 5', 'Позвонить за 10 минут', 'bicycle', 'car', interval '6 minutes'),
    ('03', '01', false, '1040', 'payment_sent',               'store',     430, 100, 'transfer',
     'ул. Исанова, 40', NULL, NULL, NULL, interval '9 minutes'),
    ('04', '03', false, '1039', 'payment_verified',           'store',     2140, 150, 'transfer',
     'пр. Чуй, 128, офис 3', NULL, 'motorcycle', 'motorcycle', interval '12 minutes'),
    ('05', '02', false, '1038', 'payment_verified',           'freelance', 640, 0, 'card',
     'ул. Токтогула, 17', NULL, 'scooter', NULL, interval '15 minutes'),
    ('06', '01', false, '1037', 'assembling',                 'store',     1250, 150, 'cash',
     'ул. Ахунбаева, 7, кв. 88', 'Без лука, пожалуйста', 'truck', 'car', interval '20 minutes'),
    ('07', '02', false, '1036', 'ready',                      'store',     990, 150, 'cash',
     'мкр. Асанбай, 12, кв. 40', NULL, 'car', NULL, interval '31 minutes'),
    ('08', '03', true,  '1035', 'courier_assigned',           'store',     720, 120, 'cash',
     'ул. Боконбаева, 3', NULL, 'car', 'car', interval '40 minutes'),
    ('09', '01', true,  '1034', 'picked_up',                  'store',     1580, 150, 'transfer',
     'ул. Фрунзе, 55', NULL, 'car', 'truck', interval '55 minutes'),
    ('10', '02', true,  '1033', 'arrived',                    'store',     310, 100, 'cash',
     'ул. Раззакова, 19', NULL, 'bicycle', NULL, interval '70 minutes'),
    ('11', '01', true,  '1032', 'delivered',                  'store',     2480, 150, 'cash',
     'ул. Московская, 201', NULL, 'car', NULL, interval '3 hours'),
    ('12', '02', false, '1031', 'cancelled_by_customer',      'store',     540, 100, 'transfer',
     'ул. Суеркулова, 8', NULL, NULL, NULL, interval '5 hours'),
    ('13', '03', false, '1030', 'cancelled_by_customer_late', 'store',     1120, 150, 'cash',
     'ул. Жибек Жолу, 140', NULL, NULL, NULL, interval '8 hours'),
    ('14', '01', false, '1029', 'cancelled_by_store',         'store',     780, 120, 'cash',
     'ул. Горького, 1', NULL, NULL, NULL, interval '1 day'),
    ('15', '02', true,  '1028', 'cancelled_by_courier',       'store',     1450, 150, 'transfer',
     'ул. Льва Толстого, 36', NULL, 'car', NULL, interval '2 days'),
    ('16', '03', false, '1027', 'cancelled_no_courier',       'store',     260, 100, 'cash',
     'с. Кой-Таш', NULL, 'truck', NULL, interval '3 days'),
    -- the platform's freelance delivery with nothing to assemble: never shown to the store
    ('17', '01', false, '1026', 'assembling',                 'freelance', 0, 200, 'cash',
     'ул. Байтик Баатыра, 2', NULL, NULL, NULL, interval '4 minutes'))
    AS o(n, customer, courier, number, status, kind, items_total, fee, payment, address, note, requested,
         approved, age);

-- Goods: each order with one to five lines; a few lines with modifiers.
INSERT INTO public.delivery_order_items (id, order_id, name, quantity, price, total)
SELECT '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000d' || o.n || i.k, '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000a' || o.n,
       i.name, i.quantity, i.price, i.quantity * i.price
FROM (SELECT lpad(g::text, 2, '0') AS n, g FROM generate_series(1, 16) g) o
CROSS JOIN LATERAL (VALUES
    ('1', 'Молоко «Бишкек Сүт» 1 л', 2::float8, 95::float8),
    ('2', 'Хлеб белый', 1, 40),
    ('3', 'Сыр «Российский» 0,5 кг', 1, 430),
    ('4', 'Яблоки зелёные', 2.7, 120),
    ('5', 'Кофе молотый 250 г', 1, 520)) AS i(k, name, quantity, price)
WHERE i.k::int <= 1 + (o.g % 5);

INSERT INTO public.delivery_order_item_modifiers (id, item_id, modifier_name, price) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e01', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000d061', 'Без лактозы', 20),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e02', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000d062', 'Нарезать', 0),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e03', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000d062', 'В пакет', 0),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e04', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000d041', NULL, 0);

COMMIT;

-- ===================================================================================================
-- Couriers of the central warehouse: its own staff couriers, a freelancer linked to it, the invitations
-- it sent, and a month of delivered and cancelled marketplace orders with the commission and the
-- couriers' earnings (for the delivery analytics and the debt summary).

BEGIN;

UPDATE public.couriers SET transport_type = 'bicycle', courier_type = 'freelance', is_online = true
WHERE id = '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c01';

INSERT INTO public.couriers (id, name, phone, transport_type, is_active, is_online, courier_type, warehouse_id,
                             created_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c02', 'Айбек', '+996555301402', 'bicycle', true, true, 'store',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', now() - interval '40 days'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c03', 'Эрлан', '+996700118233', 'truck', true, false, 'store',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', now() - interval '20 days'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c04', 'Марат', '+996777560914', 'motorcycle', false, false, 'store',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', now() - interval '10 days'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c05', 'Нурбек', '+996555877120', 'scooter', true, true, 'freelance',
     NULL, now() - interval '60 days');

INSERT INTO public.courier_warehouse (id, courier_id, warehouse_id, is_active, joined_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e11', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c02',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', true, now() - interval '40 days'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e12', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c05',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', true, now() - interval '15 days'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e13', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c01',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', false, now() - interval '50 days');

INSERT INTO public.courier_invitations (id, warehouse_id, courier_id, phone, name, transport_type, status,
                                        created_at) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e21', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', NULL, '+996555412233',
     'Тилек', 'bicycle', 'pending', now() - interval '3 hours'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e22', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', NULL, '+996700990011',
     NULL, 'scooter', 'pending', now() - interval '2 days'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e23', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c05', '+996555877120', 'Нурбек', 'scooter', 'accepted',
     now() - interval '15 days'),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000e24', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301', NULL, '+996777000555',
     'Данияр', 'truck', 'declined', now() - interval '25 days');

-- Thirty days of finished orders, one or two a day; commission 15 % with staff couriers, 10 % with
-- freelancers; every fourth one cancelled.
INSERT INTO public.delivery_orders (id, warehouse_id, customer_id, courier_id, order_number, status,
                                    delivery_type, items_total, delivery_fee, total, platform_earning,
                                    courier_earning, payment_method, delivery_address, created_at)
SELECT '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000f' || lpad(g::text, 2, '0'), '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301',
       '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000b0' || (1 + g % 3)::text,
       CASE g % 5 WHEN 0 THEN NULL WHEN 1 THEN '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c05'
                  WHEN 2 THEN '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c03' ELSE '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000c02' END,
       (900 + g)::text,
       CASE WHEN g % 4 = 3 THEN 'cancelled_by_customer' ELSE 'delivered' END,
       CASE WHEN g % 5 = 1 THEN 'freelance' WHEN g % 7 = 0 THEN NULL ELSE 'store' END,
       items, fee, items + fee,
       round((items * CASE WHEN g % 5 = 1 THEN 0.10 ELSE 0.15 END)::numeric)::float8,
       fee * 0.8,
       CASE WHEN g % 3 = 0 THEN 'card' ELSE 'cash' END,
       'ул. Киевская, ' || g::text,
       now() - make_interval(hours => 2 + g * 13)
FROM (SELECT g, (700 + (g * 379) % 2600)::float8 AS items, (100 + (g % 3) * 50)::float8 AS fee
      FROM generate_series(1, 48) g) AS o;

COMMIT;

-- ---------------------------------------------------------------------------------------------------
-- Delivery zones: the areas the marketplace serves (Bishkek and its suburbs as a polygon, Osh as a
-- 15 km circle) and the central warehouse's zones, one of each kind the store adds.
BEGIN;

INSERT INTO public.ecosystem_zones (id, name, polygon_points, center_lat, center_lng, radius_km, is_active) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000f01', 'Бишкек и пригороды',
     '[[42.95,74.45],[42.96,74.60],[42.93,74.72],[42.84,74.75],[42.78,74.68],[42.79,74.50],[42.85,74.43]]',
     42.8746, 74.5698, NULL, true),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000f02', 'Ош', NULL, 40.5333, 72.8, 15, true);

INSERT INTO public.delivery_zones (id, warehouse_id, company_id, zone_type, name, geo_name, center_lat, center_lng,
                                   radius_km, polygon_points, delivery_fee, free_delivery_from, min_order_amount,
                                   estimated_minutes, priority, is_active) VALUES
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000f11', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'polygon', 'Центр', NULL, 42.880, 74.580, NULL,
     '[[42.880,74.580],[42.885,74.620],[42.860,74.625],[42.858,74.585]]', 100, 500, 0, 45, 5, true),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000f12', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'city', 'г. Бишкек', 'Бишкек', 42.8746, 74.5698, NULL, NULL,
     150, 1000, 200, 90, 4, true),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000f13', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'radius', 'Рядом со складом', NULL, 42.87462, 74.60376, 3, NULL,
     0, NULL, 0, 30, 3, true),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000f14', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'region', 'Чуйская область', NULL, NULL, NULL, NULL, NULL,
     250, 3000, 500, 180, 2, false),
    ('6f1c2a7e-0d4b-4c1e-9a51-3d2f00000f15', '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000301',
     '6f1c2a7e-0d4b-4c1e-9a51-3d2f00000001', 'country', 'Вся Кыргызская Республика 🇰🇬', 'KG', NULL, NULL, NULL,
     NULL, 300, NULL, 1000, 1440, 1, true);

COMMIT;
