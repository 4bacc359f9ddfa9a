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

COMMIT;
