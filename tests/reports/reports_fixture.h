#pragma once

// The reports tests' local database: one day (5 March 2026) of 25 operations, and the providers that
// read it as of that evening with som shown as the application groups it.

#include "data/backend/supabase.h"
#include "data/sync/sync_outbox.h"
#include "inventory/inventory_test_support.h"
#include "providers/currency_provider.h"
#include "providers/dashboard_figures_provider.h"
#include "providers/dashboard_provider.h"
#include "utils/snack_bar.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace reports_test {

using inventory_test::LocalDb;
using namespace velkaro;

inline const QString kCompany = QStringLiteral("co-1");

// Som with blanks between thousands, as the application's formatter shows them.
inline QString grouped(double v) {
    QString digits = QString::number(static_cast<qint64>(v));
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(' '));
    return digits + QStringLiteral(" с");
}

// 18 sales (six by Бакыт, s01 of 1500), a receipt by Бакыт, two transfers (one at selling price), an
// audit, a write-off and two expenses (Бакыт's deleted): 25 entries on 5 March 2026.
inline void fixture(LocalDb& db) {
    db.exec("INSERT INTO companies (id, name, owner_name) VALUES ('co-1', 'Лавка', 'Алия')");
    db.exec("INSERT INTO employees (id, company_id, name) VALUES ('e1', 'co-1', 'Бакыт'), ('e2', 'co-1', 'Рина')");
    for (int i = 1; i <= 18; ++i)
        db.exec("INSERT INTO sales (id, company_id, warehouse_id, employee_id, total_amount, discount_amount, "
                "received_amount, payment_method, status, sale_type, created_at) VALUES (?, 'co-1', 'w1', ?, ?, 0, "
                "?, 'cash', 'completed', 'pos', ?)",
                {QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), i <= 6 ? "e1" : "e2",
                 i == 1 ? 1500 : 200 + i, i == 2 ? QVariant(100) : QVariant(),
                 QStringLiteral("2026-03-05T08:%1:00").arg(i, 2, 10, QLatin1Char('0'))});
    db.exec("INSERT INTO sale_items (id, sale_id, product_name, quantity, selling_price, cost_price) VALUES "
            "('si1', 's01', 'Хлеб', 75, 20, 10)");
    db.exec("INSERT INTO arrivals (id, company_id, warehouse_id, employee_id, supplier, status, total_amount, "
            "created_at) VALUES ('a1', 'co-1', 'w1', 'e1', 'Оптовик', 'completed', 800, '2026-03-05T07:00:00')");
    db.exec("INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, from_warehouse_name, "
            "to_warehouse_name, status, total_amount, pricing_mode, created_at) VALUES "
            "('t1', 'co-1', 'w1', 'w2', 'Главный', 'Второй', 'sent', 900, 'simple', '2026-03-05T13:00:00'), "
            "('t2', 'co-1', 'w1', 'w2', 'Главный', 'Второй', 'sent', 400, 'selling', '2026-03-05T14:00:00')");
    db.exec("INSERT INTO audits (id, company_id, warehouse_id, warehouse_name, type, status, created_at) "
            "VALUES ('au1', 'co-1', 'w1', 'Главный', 'full', 'completed', '2026-03-05T15:00:00')");
    db.exec("INSERT INTO write_offs (id, company_id, warehouse_id, total_cost, items_count, status, created_at) "
            "VALUES ('wo1', 'co-1', 'w1', 250, 7, 'completed', '2026-03-05T16:00:00')");
    db.exec("INSERT INTO employee_expenses (id, company_id, warehouse_id, employee_id, employee_name, amount, "
            "created_by, status, deleted_by, deleted_at, created_at) VALUES "
            "('x1', 'co-1', 'w1', 'e1', 'Бакыт', 500, 'Админ', 'deleted', 'Босс', '2026-03-05T18:00:00', "
            " '2026-03-05T17:00:00'), "
            "('x2', 'co-1', 'w1', 'e2', 'Рина', 150, NULL, 'active', NULL, NULL, '2026-03-05T17:30:00')");
}

inline const vx::StateProvider<std::optional<Company>> testCompanyProvider{"reportsTestCompany", [](vx::Ref&) {
    Company::Data d;
    d.id = kCompany;
    return std::optional<Company>(Company(d));
}};

// The providers of the page over `db`; the backend is unreachable, so the local rows are read.
inline std::vector<vx::Override> overrides(LocalDb& db, SupabaseClient* backend, SnackBarService* snacks) {
    return {powerSyncDbProvider.overrideWithValue(db.get()),
            syncOutboxProvider.overrideWithValue(db.queue()),
            supabaseClientProvider.overrideWithValue(backend),
            snackBarServiceProvider.overrideWithValue(snacks),
            priceFormatterProvider.overrideWithValue(PriceFormatter(grouped)),
            dashboardClockProvider.overrideWithValue(
                std::function<QDateTime()>([] { return QDateTime(QDate(2026, 3, 5), QTime(20, 0)); })),
            currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompanyProvider); }),
            selectedWarehouseIdProvider.overrideWith([](vx::Ref&) { return std::optional<QString>(); })};
}

// The page's providers over a fresh local database (with the day's rows unless told otherwise).
// Nothing listens at the backend's address: the pull fails at once and the local rows are read.
struct Scope {
    explicit Scope(bool withRows = true) {
        if (withRows) fixture(db);
        container = std::make_unique<vx::ProviderContainer>(overrides(db, &backend, &snacks));
    }
    SupabaseClient backend{QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("public-key")};
    LocalDb db;
    SnackBarService snacks;
    std::unique_ptr<vx::ProviderContainer> container;  // goes first: its providers read the rest
};

}  // namespace reports_test
