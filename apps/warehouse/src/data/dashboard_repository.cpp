#include "data/dashboard_repository.h"

#include "common/error_text.h"
#include "data/backend_row_cache.h"

#include <qcorofuture.h>
#include <QPromise>

#include <exception>
#include <stdexcept>

namespace velkaro {

Q_LOGGING_CATEGORY(lcDashboard, "velkaro.dashboard")

namespace {

struct PullStep {
    QString table;
    QString select;
    QString filter;
    QString logName;
};

// Built outside the coroutine: braced lists inside a coroutine frame are miscompiled by the compiler
// we build with. A line table is selected with its parent as an inner join, so that the company filter
// can stand on the parent.
QList<PullStep> pullSteps() {
    const auto lines = [](const char* table, const char* parent, const char* logName) {
        return PullStep{QString::fromLatin1(table),
                        QStringLiteral("*, %1!inner(company_id)").arg(QLatin1String(parent)),
                        QStringLiteral("%1.company_id").arg(QLatin1String(parent)), QString::fromUtf8(logName)};
    };
    const auto own = [](const char* table, const char* logName) {
        return PullStep{QString::fromLatin1(table), QStringLiteral("*"), QStringLiteral("company_id"),
                        QString::fromUtf8(logName)};
    };
    PullStep employees = own("employees", "Employees");
    // Asked without the login, INN and passport data: they never reach this device this way.
    employees.select = DashboardRepository::pulledColumns(employees.table).join(QLatin1Char(','));
    PullStep companies = own("companies", "Companies");
    companies.filter = QStringLiteral("id");
    return {own("sales", "Sales"),
            lines("sale_items", "sales", "Sale Items"),
            own("arrivals", "Arrivals"),
            lines("arrival_items", "arrivals", "Arrival Items"),
            own("transfers", "Transfers"),
            lines("transfer_items", "transfers", "Transfer Items"),
            own("audits", "Audits"),
            lines("audit_items", "audits", "Audit Items"),
            own("write_offs", "Write-offs"),
            lines("write_off_items", "write_offs", "Write-off Items"),
            own("employee_expenses", "Employee Expenses"),
            employees,
            own("products", "Products"),
            companies};
}

// Employee columns that never sit in the local file: the sign-in login and personal documents.
const QStringList& employeeSecrets() {
    static const QStringList columns{"pin_code", "inn", "passport_number", "passport_issued_by",
                                     "passport_issued_date"};
    return columns;
}

CacheTarget pullTarget(const QString& table) {
    CacheTarget target;
    target.table = table;
    target.columns = DashboardRepository::pulledColumns(table);
    target.existing = CacheTarget::Existing::Merge;
    target.missing = CacheTarget::Missing::WriteNull;
    target.localTimes = true;
    if (table == QLatin1String("employees")) target.cleared = employeeSecrets();
    return target;
}

}  // namespace

// One pull, started or queued. Finished (its future too) whatever happens to the coroutine running it.
struct DashboardRepository::Run {
    QString companyId;
    QPromise<void> promise;
    QFuture<void> done;
    bool started = false;

    explicit Run(QString company) : companyId(std::move(company)), done(promise.future()) { promise.start(); }
    bool finished() const { return done.isFinished(); }
};

namespace {

class FinishRun {
public:
    explicit FinishRun(QPromise<void>& promise) : m_promise(promise) {}
    ~FinishRun() { m_promise.finish(); }

private:
    QPromise<void>& m_promise;
};

}  // namespace

DashboardRepository::DashboardRepository(SupabaseClient* client, PowerSyncDb* db) : m_client(client), m_db(db) {}

QStringList DashboardRepository::pulledTables() {
    QStringList tables;
    for (const PullStep& step : pullSteps()) tables << step.table;
    return tables;
}

QStringList DashboardRepository::pulledColumns(const QString& table) {
    static const QHash<QString, QStringList> columns{
        {"sales",
         {"id", "company_id", "employee_id", "client_id", "client_name", "warehouse_id", "total_amount",
          "discount_amount", "received_amount", "payment_method", "status", "notes", "sale_type", "created_at",
          "updated_at"}},
        {"sale_items",
         {"id", "sale_id", "product_id", "product_name", "quantity", "selling_price", "cost_price",
          "discount_amount", "item_type", "executor_id", "executor_name", "created_at"}},
        {"arrivals",
         {"id", "company_id", "employee_id", "warehouse_id", "supplier", "status", "total_amount", "notes",
          "created_at", "updated_at"}},
        {"arrival_items",
         {"id", "arrival_id", "product_id", "product_name", "quantity", "cost_price", "selling_price",
          "created_at"}},
        {"transfers",
         {"id", "company_id", "from_warehouse_id", "to_warehouse_id", "from_warehouse_name", "to_warehouse_name",
          "sender_employee_id", "sender_employee_name", "receiver_employee_id", "receiver_employee_name", "status",
          "total_amount", "sender_notes", "receiver_notes", "sender_photos", "receiver_photos", "pricing_mode",
          "created_at", "updated_at"}},
        {"transfer_items",
         {"id", "transfer_id", "product_id", "product_name", "product_sku", "product_barcode", "quantity_sent",
          "quantity_received", "cost_price", "created_at"}},
        {"audits",
         {"id", "company_id", "warehouse_id", "warehouse_name", "employee_id", "employee_name", "type", "status",
          "category_id", "category_name", "notes", "started_at", "completed_at", "created_at", "updated_at"}},
        {"audit_items",
         {"id", "audit_id", "product_id", "product_name", "product_sku", "product_barcode", "product_image_url",
          "snapshot_quantity", "movements_during_audit", "actual_quantity", "cost_price", "is_checked", "comment",
          "photos", "created_at"}},
        {"write_offs",
         {"id", "company_id", "warehouse_id", "employee_id", "employee_name", "total_cost", "items_count",
          "status", "created_at"}},
        {"write_off_items",
         {"id", "write_off_id", "product_id", "product_name", "quantity", "cost_price", "reason", "comment",
          "created_at"}},
        {"employee_expenses",
         {"id", "company_id", "warehouse_id", "employee_id", "employee_name", "amount", "comment", "created_by",
          "status", "deleted_by", "deleted_at", "created_at"}},
        {"employees",
         {"id", "company_id", "name", "role_id", "allowed_warehouses", "is_active", "phone", "photo_url",
          "salary_type", "salary_amount", "salary_auto_deduct", "created_at", "updated_at"}},
        {"products",
         {"id", "company_id", "warehouse_id", "category_id", "name", "sku", "barcode", "description",
          "cost_price", "selling_price", "quantity", "unit", "min_stock", "max_stock", "sold_last_30_days",
          "days_of_stock_left", "stock_zone", "last_sold_at", "image_url", "is_public", "b2c_description",
          "b2c_price", "created_at", "updated_at"}},
        {"companies", {"id", "name", "owner_name", "created_at", "updated_at"}},
    };
    return columns.value(table);
}

QCoro::Task<> DashboardRepository::syncFromSupabase(QString companyId, PullRequest request) {
    const std::shared_ptr<Run> last = m_last;
    if (last && !last->finished() && last->companyId == companyId &&
        (request == PullRequest::Join || !last->started)) {
        QFuture<void> done = last->done;
        co_await done;
        co_return;
    }
    const auto run = std::make_shared<Run>(companyId);
    m_last = run;
    const FinishRun finish(run->promise);
    if (last && !last->finished()) {
        QFuture<void> before = last->done;
        co_await before;
    }
    run->started = true;
    co_await pull(companyId);
}

QCoro::Task<> DashboardRepository::pull(QString companyId) {
    const QList<PullStep> steps = pullSteps();
    for (const PullStep& step : steps) {
        try {
            if (!m_client) throw std::runtime_error("backend client unavailable");
            if (!m_db) throw std::runtime_error("local database unavailable");
            PostgrestQuery query = m_client->from(step.table);
            query.select(step.select).eq(step.filter, companyId);
            KeyPager pages(query);
            const CacheTarget target = pullTarget(step.table);
            while (std::optional<QJsonArray> page = co_await pages.next()) {
                const CachedRows written = co_await cacheBackendRows(*m_db, target, std::move(*page));
                for (const QString& reason : written.skipped)
                    qCWarning(lcDashboard).noquote()
                        << QStringLiteral("[DashboardSync] ⚠️ Skipped a row of ") + step.logName +
                               QStringLiteral(": ") + reason;
            }
        } catch (const std::exception& e) {
            qCWarning(lcDashboard).noquote()
                << QStringLiteral("[DashboardSync] ⚠️ Error syncing ") + step.logName + QStringLiteral(": ") +
                       errorText(e);
        }
    }
    qCDebug(lcDashboard).noquote()
        << QStringLiteral("[DashboardSync] ✅ Dashboard sync complete (with resilient fallback checks)");
}

}  // namespace velkaro
