#include "data/dashboard_repository.h"

#include "common/error_text.h"
#include "data/backend_row_cache.h"
#include "data/local_schema.h"
#include "data/product_rows.h"
#include "data/sale_day_totals.h"
#include "models/local_time_reader.h"
#include "models/record_json.h"

#include <sqlite3.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include <qcorofuture.h>
#include <QPromise>

#include <cstring>
#include <exception>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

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
            companies,
            // A dish sold on another till writes off its ingredients there too: recipes and modifiers
            // come with the company's products (their own rows carry no company).
            PullStep{QStringLiteral("recipes"),
                     QStringLiteral("*, dish:products!recipes_dish_id_fkey!inner(company_id)"),
                     QStringLiteral("dish.company_id"), QStringLiteral("Recipes")},
            lines("product_modifier_groups", "products", "Modifier Groups"),
            PullStep{QStringLiteral("product_modifiers"),
                     QStringLiteral("*, product_modifier_groups!inner(products!inner(company_id))"),
                     QStringLiteral("product_modifier_groups.products.company_id"), QStringLiteral("Modifiers")}};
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

DashboardRepository::DashboardRepository(SupabaseClient* client, PowerSyncDb* db)
    : m_client(client), m_db(db), m_memo(std::make_shared<DashboardMemo>()) {}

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
        {"recipes", {"id", "dish_id", "ingredient_id", "quantity_required", "created_at"}},
        {"product_modifier_groups",
         {"id", "product_id", "name", "type", "min_selections", "max_selections", "sort_order", "created_at"}},
        {"product_modifiers",
         {"id", "group_id", "name", "price_delta", "is_default", "is_available", "sort_order", "created_at"}},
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
            CacheTarget target = pullTarget(step.table);
            target.asked = co_await markQueue(*m_db);
            // Pages are gathered and written several at a time; the rows gathered when a page cannot be
            // had are written before the failure is reported, as the pages before it would have been.
            QJsonArray held;
            std::exception_ptr failed;
            for (bool more = true; more;) {
                std::optional<QJsonArray> page;
                try {
                    page = co_await pages.next();
                } catch (const std::exception&) {
                    failed = std::current_exception();
                }
                more = page.has_value();
                if (page)
                    for (const QJsonValue& row : std::as_const(*page)) held.append(row);
                if (held.isEmpty() || (more && held.size() < kPullRowsPerTransaction)) continue;
                const CachedRows written = co_await cacheBackendRows(*m_db, target, std::exchange(held, {}));
                for (const QString& reason : written.skipped)
                    qCWarning(lcDashboard).noquote()
                        << QStringLiteral("[DashboardSync] ⚠️ Skipped a row of ") + step.logName +
                               QStringLiteral(": ") + reason;
            }
            if (failed) std::rethrow_exception(failed);
        } catch (const std::exception& e) {
            qCWarning(lcDashboard).noquote()
                << QStringLiteral("[DashboardSync] ⚠️ Error syncing ") + step.logName + QStringLiteral(": ") +
                       errorText(e);
        }
    }
    // The sale sums of every row the pull wrote, added at once: each of their keys is written once per
    // pull, not once per transaction. Should it fail, the next reader of the sums adds them.
    try {
        if (!m_db) throw std::runtime_error("local database unavailable");
        const std::function<bool(SqliteConnection&)> fold = [](SqliteConnection& c) {
            foldSaleSummaries(c);
            return true;
        };
        co_await m_db->read<bool>(fold);
    } catch (const std::exception& e) {
        qCWarning(lcDashboard).noquote()
            << QStringLiteral("[DashboardSync] ⚠️ Error adding up the pulled sales: ") + errorText(e);
    }
    qCDebug(lcDashboard).noquote()
        << QStringLiteral("[DashboardSync] ✅ Dashboard sync complete (with resilient fallback checks)");
}

// ---- analytics over the local database ----

namespace {

const QString kTillSale = QStringLiteral("(s.sale_type = 'pos' OR s.sale_type IS NULL)");
const QString kCompletedTillSale = QStringLiteral("s.status = 'completed' AND ") + kTillSale;

// One statement's text and parameters: the company, the period's bounds, the warehouse when given.
struct Statement {
    QString head;  // before the period's bounds
    QString sql;
    QVariantList params;

    Statement(QString text, const QString& companyId, const PeriodBounds& bounds, const QString& createdAt)
        : head(std::move(text)) {
        sql = head + QStringLiteral(" AND ") + bounds.clause(createdAt);
        params = QVariantList{companyId} + bounds.params();
    }
    Statement& warehouse(const DashboardRepository::WarehouseScope& id, const QString& column) {
        if (id) {
            sql += QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
            params.append(*id);
        }
        return *this;
    }
    // The warehouse of a row of the per-day sale sums.
    Statement& dayWarehouse(const DashboardRepository::WarehouseScope& id) {
        if (id) {
            sql += QStringLiteral(" AND ") + saleDayWarehouseClause();
            params.append(*id);
        }
        return *this;
    }
    Statement& tail(const QString& text) {
        sql += QLatin1Char(' ') + text;
        return *this;
    }
};

double realOf(const QVariant& v) {
    return v.isValid() ? v.toDouble() : 0.0;
}
int wholeOf(const QVariant& v) {
    return v.isValid() ? int(v.toLongLong()) : 0;
}
double columnReal(sqlite3_stmt* st, int i) {
    return sqlite3_column_type(st, i) == SQLITE_NULL ? 0.0 : sqlite3_column_double(st, i);
}
qint64 columnWhole(sqlite3_stmt* st, int i) {
    return sqlite3_column_type(st, i) == SQLITE_NULL ? 0 : sqlite3_column_int64(st, i);
}
QString columnText(sqlite3_stmt* st, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, i)) : QString();
}

// A time read leniently: the current time when it is missing or unreadable.
QDateTime timeOrNow(const QString& text) {
    const QDateTime t = text.isEmpty() ? QDateTime() : json::parseDateTime(text);
    return t.isValid() ? t : QDateTime::currentDateTime();
}

// A number cell as read once: its type, its value in that type and how many values it sums (a
// line's cell one unless NULL; a summary's sum its count of values).
struct Number {
    int type = SQLITE_NULL;
    qint64 whole = 0;
    double real = 0;
    qint64 count = 0;

    static Number of(sqlite3_stmt* st, int i) {
        Number n;
        n.type = sqlite3_column_type(st, i);
        n.count = n.type != SQLITE_NULL ? 1 : 0;
        if (n.type == SQLITE_INTEGER)
            n.whole = sqlite3_column_int64(st, i);
        else if (n.type != SQLITE_NULL)
            n.real = sqlite3_column_double(st, i);
        return n;
    }
};

// A text cell as read once; none for NULL.
using TextCell = std::optional<std::string_view>;
TextCell textCell(sqlite3_stmt* st, int i) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    if (!t) return std::nullopt;
    return std::string_view(t, size_t(sqlite3_column_bytes(st, i)));
}

// SUM() of one column over a group as SQLite gives it: NULL without a value, whole while every value
// is whole, else real. Values taken away (sign -1) leave the sum of the rest; a real value taken away
// leaves the sum real.
struct ColumnSum {
    qint64 n = 0;  // the values summed
    bool real = false;
    qint64 whole = 0;
    double value = 0;

    bool any() const { return n > 0; }
    void add(const Number& v, int sign = 1) {
        switch (v.type) {
            case SQLITE_NULL:
                return;
            case SQLITE_INTEGER:
                whole += sign * v.whole;
                value += sign * double(v.whole);
                break;
            default:
                real = true;
                value += sign * v.real;
                break;
        }
        n += sign * v.count;
    }
    // Another group's sum, as if its values were added here.
    void add(const ColumnSum& other) {
        if (other.n == 0 && !other.real && other.whole == 0) return;
        if (other.real) {
            real = true;
            value += other.value;
        } else {
            whole += other.whole;
            value += double(other.whole);
        }
        n += other.n;
    }
    QVariant variant() const {
        if (!any()) return {};
        return real ? QVariant(value) : QVariant(whole);
    }
    double asReal() const { return any() ? (real ? value : double(whole)) : 0.0; }
    qint64 asWhole() const { return any() ? (real ? qint64(value) : whole) : 0; }
};
// MAX() of a text column: the greatest in byte order, NULL without a value. Held in place up to the
// length of a time with its zone, so the compare on every line reads no other memory.
struct TextMax {
    static constexpr int kInPlace = 40;
    char inPlace[kInPlace];
    int size = -1;  // none yet
    QByteArray longer;

    bool any() const { return size >= 0; }
    std::string_view view() const {
        return size <= kInPlace ? std::string_view(inPlace, size_t(std::max(size, 0)))
                                : std::string_view(longer.constData(), size_t(longer.size()));
    }
    QString text() const {
        const std::string_view v = view();
        return any() ? QString::fromUtf8(v.data(), qsizetype(v.size())) : QString();
    }
    void add(const TextCell& cell) {
        if (!cell) return;
        const std::string_view t = *cell;
        if (any() && view().compare(t) >= 0) return;
        if (t.size() <= size_t(kInPlace))
            std::memcpy(inPlace, t.data(), t.size());
        else
            longer = QByteArray(t.data(), qsizetype(t.size()));
        size = int(t.size());
    }
    QVariant variant() const { return any() ? QVariant(text()) : QVariant(); }
};

// Puts `items` in the order `order` gives (the item for each place, by its place now) by moving them
// along the permutation's cycles: a group is large, and a second vector of them costs fresh memory,
// which is dearer than the moves.
template <class T>
void permute(std::vector<T>& items, std::vector<size_t> order) {
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == i) continue;
        T first = std::move(items[i]);
        for (size_t j = i;;) {
            const size_t from = order[j];
            order[j] = j;
            if (from == i) {
                items[j] = std::move(first);
                break;
            }
            items[j] = std::move(items[from]);
            j = from;
        }
    }
}

// The sold lines of a period added up per group in one pass, as GROUP BY would, without a sorter.
// A group's key is one or two text columns (NULL is a key of its own); groups come out in the order
// GROUP BY gives them (NULL first, then texts in byte order). A line is looked up by its key's bytes
// in place, in an open-addressed table that keeps each key's hash, so a probe compares bytes only
// when the hashes match; the keys' bytes lie one after another, and a group's key texts are made
// only when the groups are handed out.
template <class Sums>
class LineGroups {
public:
    struct Group {
        std::optional<QByteArray> first, second;
        Sums sums;
    };

    // The group of a one-column key; an instance takes keys of one kind only.
    Sums& at(const TextCell& key) {
        if (!key) {
            if (m_null < 0) {
                m_null = qsizetype(m_sums.size());
                m_sums.emplace_back();
                m_spans.push_back({0, -1});
            }
            return m_sums[size_t(m_null)];
        }
        return findOrAdd(*key);
    }
    // The group of a two-column key.
    Sums& at(const TextCell& first, const TextCell& second) {
        m_pairs = true;
        m_key.clear();
        appendKey(first);
        appendKey(second);
        return findOrAdd(m_key);
    }

    // The sums of a one-column key's group; none when no line had it.
    const Sums* find(std::string_view key) const {
        if (m_slots.empty()) return nullptr;
        const size_t h = hashOf(key);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.group < 0) return nullptr;
            if (s.hash == h && keyOf(s.group) == key) return &m_sums[size_t(s.group)];
        }
    }

    // Every group, in GROUP BY's order.
    std::vector<Group> ordered() && {
        std::vector<Group> groups;
        groups.reserve(m_sums.size());
        for (size_t i = 0; i < m_sums.size(); ++i) {
            Group g;
            if (m_spans[i].second >= 0) {
                std::string_view key = keyOf(qsizetype(i));
                if (m_pairs) {
                    g.first = takeKey(key);
                    g.second = takeKey(key);
                } else {
                    g.first = QByteArray(key.data(), qsizetype(key.size()));
                }
            }
            g.sums = std::move(m_sums[i]);
            groups.push_back(std::move(g));
        }
        const auto less = [](const std::optional<QByteArray>& a, const std::optional<QByteArray>& b) {
            if (!a || !b) return !a && b;
            return QByteArrayView(*a).compare(QByteArrayView(*b)) < 0;
        };
        // Their places sorted, not the groups themselves: a group is large to move.
        std::vector<size_t> order(groups.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            const Group& a = groups[x];
            const Group& b = groups[y];
            if (less(a.first, b.first)) return true;
            if (less(b.first, a.first)) return false;
            return less(a.second, b.second);
        });
        permute(groups, std::move(order));
        return groups;
    }

private:
    struct Slot {
        size_t hash = 0;
        qsizetype group = -1;
    };

    // A quick hash of short keys (ids, names), mixed so that its low bits serve as the slot.
    static size_t hashOf(std::string_view key) {
        quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(key.size());
        const char* p = key.data();
        size_t n = key.size();
        for (; n >= 8; p += 8, n -= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        quint64 w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0x94D049BB133111EBull;
        return size_t(h ^ (h >> 29));
    }
    std::string_view keyOf(qsizetype group) const {
        const auto& [offset, length] = m_spans[size_t(group)];
        return std::string_view(m_keys).substr(size_t(offset), size_t(length));
    }

    Sums& findOrAdd(std::string_view key) {
        if (m_slots.empty()) m_slots.resize(1024);
        const size_t h = hashOf(key);
        size_t mask = m_slots.size() - 1;
        size_t i = h & mask;
        for (;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.group < 0) break;
            if (s.hash == h && keyOf(s.group) == key) return m_sums[size_t(s.group)];
        }
        const Slot added{h, qsizetype(m_sums.size())};
        m_spans.push_back({qsizetype(m_keys.size()), qsizetype(key.size())});
        m_keys.append(key);
        m_sums.emplace_back();
        if (2 * m_sums.size() > m_slots.size()) {
            // Kept at most half full, so probes stay short.
            std::vector<Slot> old(m_slots.size() * 2);
            old.swap(m_slots);
            mask = m_slots.size() - 1;
            for (const Slot& s : old)
                if (s.group >= 0) place(s, mask);
            place(added, mask);
        } else {
            m_slots[i] = added;
        }
        return m_sums.back();
    }

    void place(const Slot& slot, size_t mask) {
        size_t i = slot.hash & mask;
        while (m_slots[i].group >= 0) i = (i + 1) & mask;
        m_slots[i] = slot;
    }

    // A key column of a pair: 'N' for NULL, else 'T', its length and its bytes.
    void appendKey(const TextCell& cell) {
        if (!cell) {
            m_key.push_back('N');
            return;
        }
        const int n = int(cell->size());
        m_key.push_back('T');
        m_key.append(reinterpret_cast<const char*>(&n), sizeof n);
        m_key.append(*cell);
    }
    static std::optional<QByteArray> takeKey(std::string_view& key) {
        const char kind = key.front();
        key.remove_prefix(1);
        if (kind == 'N') return std::nullopt;
        int n = 0;
        std::memcpy(&n, key.data(), sizeof n);
        key.remove_prefix(sizeof n);
        QByteArray text(key.data(), n);
        key.remove_prefix(size_t(n));
        return text;
    }

    bool m_pairs = false;
    std::string m_key;
    qsizetype m_null = -1;  // the group of NULL, one column
    std::vector<Slot> m_slots;
    std::string m_keys;                                   // every group's key bytes, one after another
    std::vector<std::pair<qsizetype, qsizetype>> m_spans;  // by group: where its key is in m_keys (-1: NULL)
    std::vector<Sums> m_sums;                             // by group
};

// Sorts groups by a value, largest first, keeping GROUP BY's order among equals (NULL last, as
// ORDER BY … DESC puts it). `value` gives a ColumnSum of the group.
template <class G, class Value>
void largestFirst(std::vector<G>& groups, Value value) {
    std::vector<std::pair<std::optional<double>, qsizetype>> keys;
    keys.reserve(groups.size());
    for (qsizetype i = 0; i < qsizetype(groups.size()); ++i) {
        const ColumnSum& sum = value(groups[i]);
        keys.emplace_back(sum.any() ? std::optional<double>(sum.asReal()) : std::nullopt, i);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        if (!a.first || !b.first) return a.first.has_value() && !b.first.has_value();
        return *a.first > *b.first;
    });
    std::vector<size_t> order;
    order.reserve(keys.size());
    for (const auto& k : keys) order.push_back(size_t(k.second));
    permute(groups, std::move(order));
}

double singleReal(SqliteConnection& c, const Statement& st) {
    const std::optional<Row> row = c.queryFirst(st.sql, st.params);
    return row ? realOf(row->value(QStringLiteral("total"))) : 0.0;
}

void logFailure(const char* method, const std::exception& e) {
    qCDebug(lcDashboard).noquote() << QStringLiteral("DashboardRepository %1 error: ").arg(QLatin1String(method))
                                   << QString::fromUtf8(e.what());
}

// The database as a read finds it: the worker connection's count of its own changes and the file's data
// version (which another connection's commit moves), both taken on the worker as the read is handed
// over. Two reads with the same state read the same rows.
struct ReadState {
    qint64 changes = -1;
    qint64 version = -1;
    bool operator==(const ReadState&) const = default;
};

ReadState readStateOf(SqliteConnection& c) {
    const std::optional<Row> v = c.queryFirst(QStringLiteral("PRAGMA data_version"), {});
    return {sqlite3_total_changes64(c.handle()),
            v ? v->value(QStringLiteral("data_version")).toLongLong() : -1};
}

// Runs `work` beside the database worker (several cards read at once), after the sale sums' pending
// rows are added on the worker; a failure is logged under `method` and gives `empty`. A work that shares
// the refresh memo is given the state it reads: work(c) or work(c, state).
template <class R, class Work>
QCoro::Task<R> guardedRead(PowerSyncDb* db, const char* method, R empty, Work work) {
    if (!db) {
        qCDebug(lcDashboard).noquote() << QStringLiteral("DashboardRepository %1 error: no database")
                                              .arg(QLatin1String(method));
        co_return empty;
    }
    constexpr bool withState = std::is_invocable_v<const Work&, SqliteConnection&, const ReadState&>;
    // The rows inserted since the sale sums were last folded (a pull's, the till's) are added first,
    // as every reader of them needs; the fold writes, so it runs on the worker before the read.
    auto state = std::make_shared<ReadState>();
    const std::function<void(SqliteConnection&)> fold = [state](SqliteConnection& c) {
        foldSaleSummaries(c);
        if constexpr (withState) *state = readStateOf(c);
    };
    const std::function<R(SqliteConnection&)> read = [state, work = std::move(work)](SqliteConnection& c) {
        if constexpr (withState)
            return work(c, *state);
        else
            return work(c);
    };
    try {
        co_return co_await db->readBeside<R>(read, fold);
    } catch (const std::exception& e) {
        logFailure(method, e);
    }
    co_return empty;
}

}  // namespace

namespace {

// One sold line's cells, each read once (the executor only for a service).
struct SoldLine {
    TextCell name, type, time, productId;
    Number qty, revenue, cost;
    qint64 lines = 1;
    bool till = false;
    int sign = 1;  // -1: a line taken away

    SoldLine(sqlite3_stmt* row, int sign)
        : name(textCell(row, 0)),
          type(textCell(row, 5)),
          time(textCell(row, 6)),
          productId(textCell(row, 7)),
          qty(Number::of(row, 1)),
          revenue(Number::of(row, 2)),
          cost(Number::of(row, 3)),
          till(sqlite3_column_int(row, 8) != 0),
          sign(sign) {}
    // A summary row, read as the line of its sums, with its counts in columns 9 to 11: lines, values
    // of the quantity (and so of the cost) and of the revenue.
    static SoldLine summary(sqlite3_stmt* row) {
        SoldLine line(row, 1);
        line.lines = sqlite3_column_int64(row, 9);
        line.qty.count = line.cost.count = sqlite3_column_int64(row, 10);
        line.revenue.count = sqlite3_column_int64(row, 11);
        return line;
    }
};

// A line taken away is one before the period in a month whose summary is read whole: every line of
// the period is later, so the latest time of what is left is the summary's (see PeriodParts).
struct ProductSums {
    ColumnSum qty, revenue, cost;
    TextMax last;
    qint64 lines = 0;
    void add(const SoldLine& line) {
        qty.add(line.qty, line.sign);
        revenue.add(line.revenue, line.sign);
        cost.add(line.cost, line.sign);
        lines += line.sign * line.lines;
        if (line.sign > 0) last.add(line.time);
    }
};

// A name's till lines, and of them the goods (marked so or unmarked). While every line of the name
// is goods, the goods' sums are those of all its lines; from its first other line on, all its lines
// are added apart, starting from the goods' sums, so both still add up line by line as read.
struct NameSums {
    ProductSums goods;

    bool hasGoods() const { return goods.lines > 0; }
    void addGoods(const SoldLine& line) {
        goods.add(line);
        if (m_apart) m_all.add(line);
    }
    void addOther(const SoldLine& line) {
        if (!m_apart) {
            m_all = goods;
            m_apart = true;
        }
        m_all.add(line);
    }
    const ProductSums& all() const { return m_apart ? m_all : goods; }

private:
    ProductSums m_all;
    bool m_apart = false;
};

struct SoldSums {
    ColumnSum units;
    TextMax last;
    qint64 lines = 0;
    void add(const SoldLine& line) {
        units.add(line.qty, line.sign);
        lines += line.sign * line.lines;
        if (line.sign > 0) last.add(line.time);
    }
};

// A period as the month summaries serve it: the months [fromMonth, toMonth) ("yyyy-MM", empty when it
// has none) from the summaries, the days before and after them (edges) from the sales, and the days
// of its first month before the period (outside) taken away again from the sales.
//
// A month is read from its summary when the period holds all of it, or all of it but for a head
// before the period's start that has fewer sales than the rest (the head's lines are taken away:
// they all lie before the period's lines, so each group's latest time stays exact), or all of it
// but for a tail after the period's end that holds no sale at all (a period ending today: no sale
// lies after now). Any other part month is read from the sales. A company with a sale time in an
// odd form in any of the tables is read wholly from the sales.
struct PeriodParts {
    QString fromMonth, toMonth;
    QList<PeriodBounds> edges;
    QList<PeriodBounds> outside;

    bool hasMonths() const { return !fromMonth.isEmpty(); }
};

// Whether the company has any sale, of any kind, in [from, to).
bool anySale(SqliteConnection& c, const QString& companyId, const QString& from, const QString& to) {
    return c.queryFirst(QStringLiteral("SELECT 1 AS any FROM sales WHERE company_id = ? AND created_at >= ? AND "
                                       "created_at < ? LIMIT 1"),
                        {companyId, from, to})
        .has_value();
}

// Whether the company's till sales of [from, split) are fewer than those of [split, to), from the
// per-day sums: which side of a month costs less to read line by line.
bool fewerBefore(SqliteConnection& c, const QString& companyId, const QString& from, const QString& split,
                 const QString& to) {
    const std::optional<Row> row = c.queryFirst(
        QStringLiteral("SELECT TOTAL(CASE WHEN day < ?2 THEN sales END) AS head, TOTAL(CASE WHEN day >= ?2 THEN sales "
                       "END) AS rest FROM sale_day_totals WHERE company_id = ?1 AND day >= ?3 AND day < ?4"),
        {companyId, split, from, to});
    return row && row->value(QStringLiteral("head")).toDouble() < row->value(QStringLiteral("rest")).toDouble();
}

PeriodParts periodParts(SqliteConnection& c, std::initializer_list<const char*> tables, const QString& companyId,
                        const PeriodBounds& bounds) {
    PeriodParts parts;
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate start = QDate::fromString(bounds.start, format), end = QDate::fromString(bounds.end, format);
    bool odd = false;
    if (start.isValid() && end.isValid() && start < end && start.toString(format) == bounds.start &&
        end.toString(format) == bounds.end) {
        const auto text = [&format](QDate d) { return d.toString(format); };
        const QDate firstMonth(start.year(), start.month(), 1);
        const QDate lastDay = end.addDays(-1);
        const QDate lastMonth(lastDay.year(), lastDay.month(), 1), afterLast = lastMonth.addMonths(1);
        // The months [first, last) read from the summaries.
        QDate first = start.day() == 1 ? start : firstMonth.addMonths(1);
        const QDate last = end == afterLast || !anySale(c, companyId, bounds.end, text(afterLast)) ? afterLast : lastMonth;
        QList<PeriodBounds> outside;
        if (start.day() != 1 && firstMonth.addMonths(1) <= last &&
            fewerBefore(c, companyId, text(firstMonth), bounds.start, text(firstMonth.addMonths(1)))) {
            first = firstMonth;
            outside.append({text(firstMonth), bounds.start});
        }
        if (first < last) {
            for (const char* table : tables)
                odd = odd || c.queryFirst(QStringLiteral("SELECT 1 AS odd FROM %1 WHERE company = ? AND month = '' LIMIT 1")
                                              .arg(QLatin1String(table)),
                                          {companyId})
                                 .has_value();
            if (!odd) {
                parts.fromMonth = first.toString(QStringLiteral("yyyy-MM"));
                parts.toMonth = last.toString(QStringLiteral("yyyy-MM"));
                parts.outside = outside;
                if (start < first) parts.edges.append({bounds.start, text(first)});
                if (last < end) parts.edges.append({text(last), bounds.end});
                return parts;
            }
        }
    }
    parts.edges.append(bounds);
    return parts;
}

// How a month summary's months are looked up: each month's key on its own, or, for a key that leads
// with something else (a product), its months as one stretch of that key, the months named then only
// checked on each row.
enum class MonthKeys { Each, Stretch };

// The rows of a month summary of the period's whole months: "<select> FROM <table> WHERE company …";
// without a warehouse, those kept for all warehouses together when the table has them.
Statement monthRows(const QString& select, const char* table, const QString& companyId,
                    const PeriodParts& parts, const DashboardRepository::WarehouseScope& warehouseId,
                    MonthKeys keys = MonthKeys::Each) {
    Statement st(select + QStringLiteral(" FROM %1 WHERE company = ?").arg(QLatin1String(table)), companyId,
                 PeriodBounds{parts.fromMonth, parts.toMonth}, QStringLiteral("month"));
    // The months named one by one rather than as a range: each month's key then leads straight to
    // the warehouse's rows (or all warehouses'), not past every warehouse's.
    QStringList marks;
    st.params = {companyId};
    const QDate to = QDate::fromString(parts.toMonth + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    for (QDate m = QDate::fromString(parts.fromMonth + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
         m.isValid() && m < to; m = m.addMonths(1)) {
        marks << QStringLiteral("?");
        st.params << m.toString(QStringLiteral("yyyy-MM"));
    }
    if (keys == MonthKeys::Each) {
        st.sql = st.head + QStringLiteral(" AND month IN (%1)").arg(marks.join(QLatin1Char(',')));
    } else {
        st.sql = st.head + QStringLiteral(" AND month >= ? AND month < ? AND +month IN (%1)")
                               .arg(marks.join(QLatin1Char(',')));
        st.params.insert(1, parts.toMonth);
        st.params.insert(1, parts.fromMonth);
    }
    st.dayWarehouse(warehouseId);
    if (!warehouseId && std::strcmp(table, kSaleProductTotals) != 0) st.sql += QStringLiteral(" AND warehouse = '*'");
    return st;
}

// The lines of the period's completed sales, the products already multiplied out by SQLite: name,
// quantity, revenue, cost (NULL as 0), executor, item type, sale time, product id, and whether the
// sale is the till's.
Statement soldLines(const QString& companyId, const PeriodBounds& bounds,
                    const DashboardRepository::WarehouseScope& warehouseId) {
    Statement st(QStringLiteral("SELECT si.product_name, si.quantity, si.quantity * si.selling_price, "
                                "si.quantity * COALESCE(si.cost_price, 0), si.executor_name, si.item_type, s.created_at, "
                                "si.product_id, ") + kTillSale +
                     QStringLiteral(" FROM sale_items si INNER JOIN sales s ON si.sale_id = s.id "
                                    "WHERE s.company_id = ? AND s.status = 'completed'"),
                 companyId, bounds, QStringLiteral("s.created_at"));
    st.warehouse(warehouseId, QStringLiteral("s.warehouse_id"));
    return st;
}

// What the product figures need of one period's lines, added up in one pass.
struct PeriodLines {
    // Till lines by the name written on them, largest quantity first (GROUP BY's order among equals).
    std::vector<LineGroups<NameSums>::Group> byName;
    GoodsServicesBreakdown goodsServices;
    bool unnamedGoods = false;
    // Every completed line of the edges by product id (the whole months are in sale_product_totals).
    LineGroups<SoldSums> byProduct;
    PeriodParts parts;
};

PeriodLines readPeriodLines(SqliteConnection& c, const QString& companyId, const PeriodBounds& bounds,
                            const DashboardRepository::WarehouseScope& warehouseId) {
    LineGroups<NameSums> byName;
    LineGroups<ProductSums> services;
    LineGroups<SoldSums> byProduct;
    PeriodParts parts = periodParts(c, {kSaleNameTotals, kSaleProductTotals}, companyId, bounds);
    // A summary row is read as a line of its sums: the sums of its values as SQLite gives them (NULL
    // when none was), its kind as the item type, its latest time as the sale's, till, no product.
    const Statement months = monthRows(
        QStringLiteral("SELECT CASE name WHEN '' THEN NULL ELSE substr(name, 2) END, CASE WHEN qty_n > 0 THEN qty END, "
                       "CASE WHEN revenue_n > 0 THEN revenue END, CASE WHEN qty_n > 0 THEN cost END, "
                       "CASE executor WHEN '' THEN NULL ELSE substr(executor, 2) END, "
                       "CASE kind WHEN 'g' THEN NULL ELSE substr(kind, 2) END, last, NULL, 1, lines, qty_n, revenue_n"),
        kSaleNameTotals, companyId, parts, warehouseId);
    const auto add = [&](const SoldLine& line, sqlite3_stmt* row) {
        if (line.productId) byProduct.at(line.productId).add(line);
        // Every sale counts in the stock alerts, the till's only in the rest.
        if (!line.till) return;
        NameSums& named = byName.at(line.name);
        if (!line.type || *line.type == "product") {
            named.addGoods(line);
            return;
        }
        named.addOther(line);
        if (*line.type == "service") services.at(line.name, textCell(row, 4)).add(line);
    };
    for (const PeriodBounds& edge : std::as_const(parts.edges)) {
        const Statement st = soldLines(companyId, edge, warehouseId);
        c.each(st.sql, st.params, [&](sqlite3_stmt* row) { add(SoldLine(row, 1), row); });
    }
    for (const PeriodBounds& before : std::as_const(parts.outside)) {
        const Statement st = soldLines(companyId, before, warehouseId);
        c.each(st.sql, st.params, [&](sqlite3_stmt* row) { add(SoldLine(row, -1), row); });
    }
    if (parts.hasMonths())
        c.each(months.sql, months.params, [&](sqlite3_stmt* row) { add(SoldLine::summary(row), row); });
    PeriodLines out;
    out.byName = std::move(byName).ordered();
    // A group whose every line was taken away is not one of the period's.
    std::erase_if(out.byName, [](const auto& g) { return g.sums.all().lines <= 0; });
    // Goods by name, in GROUP BY's order as the names are.
    std::vector<LineGroups<ProductSums>::Group> goodsRows;
    for (const auto& g : out.byName)
        if (g.sums.hasGoods()) goodsRows.push_back({g.first, g.second, g.sums.goods});
    largestFirst(out.byName, [](const auto& g) -> const ColumnSum& { return g.sums.all().qty; });

    // Goods (marked so or unmarked) by name and services by name and executor, largest total first.
    // Lines without a name still count in the totals; their row is left out of the list.
    const auto name = [](const std::optional<QByteArray>& text) {
        return text ? QVariant(QString::fromUtf8(*text)) : QVariant();
    };
    const auto total = [](const auto& g) -> const ColumnSum& { return g.sums.revenue; };
    GoodsServicesBreakdown& b = out.goodsServices;
    double goodsCost = 0;
    largestFirst(goodsRows, total);
    for (const auto& g : goodsRows) {
        b.goodsTotal += g.sums.revenue.asReal();
        goodsCost += g.sums.cost.asReal();
        if (!g.first) {
            out.unnamedGoods = true;
            continue;
        }
        b.goodsList.append(QVariantMap{{QStringLiteral("product_name"), name(g.first)},
                                       {QStringLiteral("qty"), g.sums.qty.variant()},
                                       {QStringLiteral("total"), g.sums.revenue.variant()},
                                       {QStringLiteral("total_cost"), g.sums.cost.variant()},
                                       {QStringLiteral("last_sold_at"), g.sums.last.variant()}});
    }
    b.goodsProfit = b.goodsTotal - goodsCost;
    auto serviceRows = std::move(services).ordered();
    std::erase_if(serviceRows, [](const auto& g) { return g.sums.lines <= 0; });
    largestFirst(serviceRows, total);
    for (const auto& g : serviceRows) {
        b.servicesTotal += g.sums.revenue.asReal();
        if (!g.first) {
            out.unnamedGoods = true;
            continue;
        }
        b.servicesList.append(QVariantMap{{QStringLiteral("product_name"), name(g.first)},
                                          {QStringLiteral("qty"), g.sums.qty.variant()},
                                          {QStringLiteral("total"), g.sums.revenue.variant()},
                                          {QStringLiteral("executor_name"), name(g.second)},
                                          {QStringLiteral("last_sold_at"), g.sums.last.variant()}});
    }
    out.byProduct = std::move(byProduct);
    out.parts = std::move(parts);
    return out;
}

}  // namespace

// The short lines of a period's completed stock counts (checked, counted below what was expected):
// line (the rowid), expected, actual, cost_price and loss, in the order the counts' index gives them.
Statement shortLines(const QString& companyId, const PeriodBounds& bounds,
                     const DashboardRepository::WarehouseScope& warehouseId) {
    const QString expected =
        QStringLiteral("(ai.snapshot_quantity + COALESCE(ai.movements_during_audit, 0))");
    // Conditions the index of the counts' lines answers from its own columns.
    Statement st(QStringLiteral(
                     "SELECT ai.rowid AS line, %1 AS expected, ai.actual_quantity AS actual, ai.cost_price, "
                     "(%1 - ai.actual_quantity) * ai.cost_price AS loss "
                     "FROM audit_items ai INNER JOIN audits a ON ai.audit_id = a.id "
                     "WHERE a.company_id = ? AND a.status = 'completed' AND ai.is_checked = 1 "
                     "AND ai.actual_quantity < %1")
                     .arg(expected),
                 companyId, bounds, QStringLiteral("a.created_at"));
    st.warehouse(warehouseId, QStringLiteral("a.warehouse_id"));
    return st;
}

// What the key figures and the shortage list need of the short lines, read in one pass: the losses
// added up as SUM() adds them, and the ten largest as ORDER BY loss DESC, line gives them (NULL last).
struct ShortLines {
    static constexpr size_t kLargest = 10;
    ColumnSum total;
    Rows largest;
};

ShortLines readShortLines(SqliteConnection& c, const Statement& st) {
    struct Candidate {
        bool hasLoss;
        double loss;
        qint64 line;
        Row row;
    };
    const auto before = [](const Candidate& a, const Candidate& b) {
        if (a.hasLoss != b.hasLoss) return a.hasLoss;
        if (a.hasLoss && a.loss != b.loss) return a.loss > b.loss;
        return a.line < b.line;
    };
    ShortLines out;
    std::vector<Candidate> top;  // best first
    c.each(st.sql, st.params, [&](sqlite3_stmt* row) {
        const Number loss = Number::of(row, 4);
        out.total.add(loss);
        Candidate next{loss.type != SQLITE_NULL,
                       loss.type == SQLITE_INTEGER ? double(loss.whole) : loss.real,
                       sqlite3_column_int64(row, 0),
                       {}};
        if (top.size() >= ShortLines::kLargest && !before(next, top.back())) return;
        for (int i = 0; i < sqlite3_column_count(row); ++i)
            next.row.insert(QString::fromUtf8(sqlite3_column_name(row, i)), sqliteColumnValue(row, i));
        top.insert(std::upper_bound(top.begin(), top.end(), next, before), std::move(next));
        if (top.size() > ShortLines::kLargest) top.pop_back();
    });
    for (Candidate& k : top) out.largest.append(std::move(k.row));
    return out;
}

// What a refresh reads more than once, kept until the database changes (a write on the worker's
// connection, or another connection's commit): the lines of the period read last (the top products,
// the goods and services and the stock alerts add them up in one pass) and the key figures read last
// (the cards and their breakdown both show the period's). Cards read side by side: a value another read
// of the same state is making is waited for, not made twice.
struct DashboardMemo {
    template <class T>
    struct Entry {
        std::shared_future<std::shared_ptr<const T>> value;
        quint64 serial = 0;
    };
    template <class T>
    using Kept = QHash<QString, Entry<T>>;
    std::mutex mutex;
    Kept<PeriodLines> lines;  // one period at a time: a pass holds every group of the period
    Kept<KpiData> kpi;        // the current and previous periods of a few views
    Kept<ShortLines> shorts;  // the stock counts' short lines of the periods of those key figures
    ReadState state;
    quint64 serial = 0;

    // The value kept under `key` for the state `at`, else read() made afresh and kept with at most
    // `room` others of its kind. A failed read is not kept.
    template <class T, class Read>
    std::shared_ptr<const T> of(Kept<T>& kept, qsizetype room, const ReadState& at, const QString& key,
                                Read read) {
        std::promise<std::shared_ptr<const T>> promise;
        quint64 mine = 0;
        {
            std::unique_lock lock(mutex);
            if (at != state) {
                lines.clear();
                kpi.clear();
                shorts.clear();
                state = at;
            }
            if (const auto it = kept.constFind(key); it != kept.cend()) {
                const std::shared_future<std::shared_ptr<const T>> value = it->value;
                lock.unlock();
                return value.get();
            }
            if (kept.size() >= room) kept.clear();
            mine = ++serial;
            kept.insert(key, Entry<T>{promise.get_future().share(), mine});
        }
        try {
            auto value = std::make_shared<const T>(read());
            promise.set_value(value);
            return value;
        } catch (...) {
            {
                std::lock_guard lock(mutex);
                if (const auto it = kept.constFind(key); it != kept.cend() && it->serial == mine)
                    kept.erase(it);
            }
            promise.set_exception(std::current_exception());
            throw;
        }
    }
    static QString keyOf(std::initializer_list<const Statement*> statements) {
        QString k;
        for (const Statement* st : statements) {
            k += st->sql;
            for (const QVariant& p : st->params) k += QLatin1Char('\x1f') + p.toString();
            k += QLatin1Char('\x1e');
        }
        return k;
    }

    std::shared_ptr<const ShortLines> shortLinesOf(SqliteConnection& c, const ReadState& at,
                                                   const Statement& st) {
        return of(shorts, 8, at, keyOf({&st}), [&] { return readShortLines(c, st); });
    }

    std::shared_ptr<const PeriodLines> linesOf(SqliteConnection& c, const ReadState& at,
                                               const QString& companyId, const PeriodBounds& bounds,
                                               const DashboardRepository::WarehouseScope& warehouseId) {
        const Statement st = soldLines(companyId, bounds, warehouseId);
        return of(lines, 1, at, keyOf({&st}),
                  [&] { return readPeriodLines(c, companyId, bounds, warehouseId); });
    }
};

QCoro::Task<QList<TopProduct>> DashboardRepository::getTopProducts(QString companyId, PeriodBounds bounds, int limit,
                                                                   WarehouseScope warehouseId) {
    // Grouped by the name written on the line, largest quantity first.
    return guardedRead<QList<TopProduct>>(
        m_db, "getTopProducts", {}, [=, memo = m_memo](SqliteConnection& c, const ReadState& at) {
            const std::shared_ptr<const PeriodLines> lines =
                memo->linesOf(c, at, companyId, bounds, warehouseId);
            QList<TopProduct> out;
            for (const auto& g : lines->byName) {
                if (out.size() >= limit) break;
                if (!g.first) {
                    qCDebug(lcDashboard) << "DashboardRepository getTopProducts: skipped the lines without a name";
                    continue;
                }
                TopProduct p;
                p.productName = QString::fromUtf8(*g.first);
                p.totalQty = int(g.sums.all().qty.asWhole());
                p.revenue = g.sums.all().revenue.asReal();
                const double cost = g.sums.all().cost.asReal();
                p.profit = p.revenue - cost;
                p.marginPercent = (p.revenue > 0 && cost > 0) ? (p.revenue - cost) / p.revenue * 100.0 : -1.0;
                p.lastSold = timeOrNow(g.sums.all().last.text());
                out.append(std::move(p));
            }
            return out;
        });
}

namespace {

// The top clients' rows (client_id, client_name, sales, spent, its count of values, latest time)
// added up per client and name as GROUP BY client_id, client_name would: a client id compares by
// its type, then as a number or by its bytes; a name NULL first, then by its bytes.
class ClientGroups {
public:
    struct Group {
        int idClass = 0;  // 1 number, 2 text, 3 bytes
        double idNumber = 0;
        QByteArray idBytes;
        std::optional<QByteArray> name;
        qint64 sales = 0;
        ColumnSum spent;
        TextMax last;
    };

    void add(sqlite3_stmt* row) {
        int idClass = 0;
        double idNumber = 0;
        switch (sqlite3_column_type(row, 0)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                // 1 and 1.0 are one group, as SQLite compares them.
                idClass = 1;
                idNumber = sqlite3_column_double(row, 0);
                break;
            case SQLITE_TEXT:
                idClass = 2;
                break;
            default:
                idClass = 3;
                break;
        }
        const TextCell id = idClass == 1 ? TextCell() : TextCell(std::string_view(
            static_cast<const char*>(sqlite3_column_blob(row, 0)), size_t(sqlite3_column_bytes(row, 0))));
        const TextCell name = textCell(row, 1);
        // The key's bytes: the id's class, its length and bytes (a number's value), then the name's.
        m_key.assign(1, char('0' + idClass));
        const std::string_view idKey =
            id ? *id : std::string_view(reinterpret_cast<const char*>(&idNumber), sizeof idNumber);
        const quint32 idSize = quint32(idKey.size());
        m_key.append(reinterpret_cast<const char*>(&idSize), sizeof idSize);
        m_key.append(idKey);
        m_key.push_back(name ? 'T' : 'N');
        if (name) m_key.append(*name);
        auto [it, added] = m_index.try_emplace(m_key, m_groups.size());
        if (added) {
            Group g;
            g.idClass = idClass;
            g.idNumber = idNumber;
            if (id) g.idBytes = QByteArray(id->data(), qsizetype(id->size()));
            if (name) g.name = QByteArray(name->data(), qsizetype(name->size()));
            m_groups.push_back(std::move(g));
        }
        Group& g = m_groups[it->second];
        g.sales += sqlite3_column_int64(row, 2);
        Number spent = Number::of(row, 3);
        spent.count = sqlite3_column_int64(row, 4);
        g.spent.add(spent);
        g.last.add(textCell(row, 5));
    }

    // The groups left with a sale, largest total first, in GROUP BY's order among equals.
    std::vector<Group> largestFirst() && {
        std::erase_if(m_groups, [](const Group& g) { return g.sales <= 0; });
        const auto bytes = [](const QByteArray& a, const QByteArray& b) { return QByteArrayView(a).compare(b); };
        std::sort(m_groups.begin(), m_groups.end(), [&](const Group& a, const Group& b) {
            if (a.idClass != b.idClass) return a.idClass < b.idClass;
            if (a.idClass == 1 && a.idNumber != b.idNumber) return a.idNumber < b.idNumber;
            if (a.idClass != 1)
                if (const int c = bytes(a.idBytes, b.idBytes)) return c < 0;
            if (!a.name || !b.name) return !a.name && b.name;
            return bytes(*a.name, *b.name) < 0;
        });
        velkaro::largestFirst(m_groups, [](const Group& g) -> const ColumnSum& { return g.spent; });
        return std::move(m_groups);
    }

private:
    std::string m_key;
    std::unordered_map<std::string, size_t> m_index;
    std::vector<Group> m_groups;
};

}  // namespace

QCoro::Task<QList<TopClient>> DashboardRepository::getTopClients(QString companyId, PeriodBounds bounds, int limit,
                                                                 WarehouseScope warehouseId) {
    return guardedRead<QList<TopClient>>(m_db, "getTopClients", {}, [=](SqliteConnection& c) {
        // The months from their summary, the edges from the sales, added up per client and name, and the
        // sales before the period in its first month taken away (see PeriodParts).
        const PeriodParts parts = periodParts(c, {kSaleClientTotals}, companyId, bounds);
        QList<Statement> selects;
        const auto sales = [&](const PeriodBounds& range, bool away) {
            Statement e(QStringLiteral("SELECT s.client_id AS client_id, s.client_name AS client_name, %1COUNT(s.id) AS n, "
                                       "%1SUM(s.total_amount) AS spent, %1COUNT(s.total_amount) AS spent_n, %2 AS last "
                                       "FROM sales s WHERE s.company_id = ? AND s.client_id IS NOT NULL AND ")
                                .arg(away ? QStringLiteral("-") : QString(),
                                     away ? QStringLiteral("NULL") : QStringLiteral("MAX(s.created_at)")) +
                            kCompletedTillSale,
                        companyId, range, QStringLiteral("s.created_at"));
            e.warehouse(warehouseId, QStringLiteral("s.warehouse_id")).tail(QStringLiteral("GROUP BY s.client_id, s.client_name"));
            selects << e;
        };
        for (const PeriodBounds& edge : parts.edges) sales(edge, false);
        for (const PeriodBounds& before : parts.outside) sales(before, true);
        if (parts.hasMonths()) {
            const Statement m = monthRows(
                QStringLiteral("SELECT client AS client_id, CASE client_name WHEN '' THEN NULL ELSE substr(client_name, 2) "
                               "END AS client_name, sales AS n, CASE WHEN spent_n > 0 THEN spent END AS spent, spent_n, last"),
                kSaleClientTotals, companyId, parts, warehouseId);
            selects << m;
        }
        // Added up here rather than by GROUP BY over the union: a year's summary rows are many, and
        // SQLite sorts them all to group them.
        ClientGroups groups;
        for (const Statement& st : std::as_const(selects))
            c.each(st.sql, st.params, [&](sqlite3_stmt* row) { groups.add(row); });
        QList<TopClient> out;
        for (const ClientGroups::Group& g : std::move(groups).largestFirst()) {
            if (out.size() >= limit) break;
            TopClient t;
            t.clientName = g.name ? QString::fromUtf8(*g.name) : QStringLiteral("Неизвестно");
            t.purchasesCount = int(g.sales);
            t.totalSpent = g.spent.asReal();
            t.lastPurchaseAt = timeOrNow(g.last.text());
            out.append(std::move(t));
        }
        return out;
    });
}

namespace {

// The key figures of a period from their statements.
KpiData kpiData(SqliteConnection& c, const ReadState& at, DashboardMemo& memo, const Statement& revenue,
                const Statement& income, const Statement& audit, const Statement& transfer,
                const Statement& writeOff, const Statement& expenses) {
    KpiData k;
    if (const std::optional<Row> row = c.queryFirst(revenue.sql, revenue.params)) {
        k.salesCount = wholeOf(row->value(QStringLiteral("cnt")));
        k.totalRevenue = realOf(row->value(QStringLiteral("total")));
        k.costOfGoods = realOf(row->value(QStringLiteral("cost")));
    }
    k.avgCheck = k.salesCount > 0 ? k.totalRevenue / k.salesCount : 0.0;
    k.totalIncome = singleReal(c, income);
    // Each of the later figures fails alone: the others stand.
    const auto part = [](const auto& read, const char* name) {
        try {
            return read();
        } catch (const std::exception& e) {
            qCDebug(lcDashboard).noquote() << QStringLiteral("Error calculating %1: ").arg(QLatin1String(name))
                                           << QString::fromUtf8(e.what());
            return 0.0;
        }
    };
    const auto single = [&c](const Statement& st) { return [&c, &st] { return singleReal(c, st); }; };
    // The losses come from the pass over the short lines that the shortage list reads too.
    k.auditLosses = part([&] { return memo.shortLinesOf(c, at, audit)->total.asReal(); }, "auditLosses");
    k.transferCosts = part(single(transfer), "transferCosts");
    k.writeOffCosts = part(single(writeOff), "writeOffCosts");
    k.employeeExpenses = part(single(expenses), "employeeExpenses");
    k.netProfit = k.totalRevenue - k.costOfGoods - k.totalIncome - k.auditLosses - k.transferCosts -
                  k.writeOffCosts - k.employeeExpenses;
    return k;
}

}  // namespace

QCoro::Task<KpiData> DashboardRepository::getKpiData(QString companyId, PeriodBounds bounds,
                                                     WarehouseScope warehouseId) {
    // Revenue, count and cost of goods of the completed till sales, from their per-day sums.
    Statement revenue(QStringLiteral("SELECT COALESCE(SUM(sales), 0) AS cnt, COALESCE(SUM(revenue), 0) AS total, "
                                     "COALESCE(SUM(goods_cost), 0) AS cost FROM sale_day_totals WHERE company_id = ?"),
                      companyId, bounds, QStringLiteral("day"));
    revenue.dayWarehouse(warehouseId);
    Statement income(QStringLiteral("SELECT COALESCE(SUM(total_amount), 0) AS total FROM arrivals WHERE company_id = ?"),
                     companyId, bounds, QStringLiteral("created_at"));
    income.warehouse(warehouseId, QStringLiteral("warehouse_id"));
    const Statement audit = shortLines(companyId, bounds, warehouseId);
    // Only a transfer settled as received or completed bears a cost. The statuses the stock movements
    // write (accepted, partly accepted) move goods between the company's own warehouses and must not
    // lower its profit; a transfer priced "simple" (or not priced) carries no cost.
    Statement transfer(
        QStringLiteral("SELECT COALESCE(SUM(t.total_amount), 0) AS total FROM transfers t "
                       "WHERE t.company_id = ? AND t.pricing_mode IS NOT NULL AND t.pricing_mode != 'simple' "
                       "AND t.status IN ('received', 'completed')"),
        companyId, bounds, QStringLiteral("t.created_at"));
    transfer.warehouse(warehouseId, QStringLiteral("t.from_warehouse_id"));
    Statement writeOff(QStringLiteral("SELECT COALESCE(SUM(total_cost), 0) AS total FROM write_offs "
                                      "WHERE company_id = ? AND status = 'completed'"),
                       companyId, bounds, QStringLiteral("created_at"));
    writeOff.warehouse(warehouseId, QStringLiteral("warehouse_id"));
    Statement expenses(QStringLiteral("SELECT COALESCE(SUM(amount), 0) AS total FROM employee_expenses "
                                      "WHERE company_id = ? AND (status != 'deleted' OR status IS NULL)"),
                       companyId, bounds, QStringLiteral("created_at"));
    const QString key = DashboardMemo::keyOf({&revenue, &income, &audit, &transfer, &writeOff, &expenses});
    return guardedRead<KpiData>(
        m_db, "getKpiData", {}, [=, memo = m_memo](SqliteConnection& c, const ReadState& at) {
            return *memo->of(memo->kpi, 8, at, key, [&] {
                return kpiData(c, at, *memo, revenue, income, audit, transfer, writeOff, expenses);
            });
        });
}


QCoro::Task<SaleAmounts> DashboardRepository::getSaleAmounts(QString companyId, PeriodBounds bounds,
                                                             WarehouseScope warehouseId) {
    Statement st(QStringLiteral("SELECT s.total_amount FROM sales s WHERE s.company_id = ? AND ") + kCompletedTillSale,
                 companyId, bounds, QStringLiteral("s.created_at"));
    st.warehouse(warehouseId, QStringLiteral("s.warehouse_id"));
    Statement sorted = st;
    sorted.tail(QStringLiteral("ORDER BY s.total_amount DESC"));
    // The same sales walked by amount, from either end.
    Statement walk(
        QStringLiteral("SELECT s.total_amount FROM sales s INDEXED BY %1 WHERE s.company_id = ? AND ")
                .arg(QLatin1String(kSalesTillAmountIndex)) +
            kCompletedTillSale,
        companyId, bounds, QStringLiteral("s.created_at"));
    walk.warehouse(warehouseId, QStringLiteral("s.warehouse_id"));
    // The period's sales and all the company's, from the per-day sums.
    Statement inPeriod(QStringLiteral("SELECT TOTAL(sales) AS n FROM sale_day_totals WHERE company_id = ?"),
                       companyId, bounds, QStringLiteral("day"));
    inPeriod.dayWarehouse(warehouseId);
    return guardedRead<SaleAmounts>(
        m_db, "getSaleAmounts", {}, [st, sorted, walk, inPeriod, companyId](SqliteConnection& c) {
            SaleAmounts out;
            const auto count = [&c](const QString& sql, const QVariantList& params) {
                const std::optional<Row> row = c.queryFirst(sql, params);
                return row ? qint64(row->value(QStringLiteral("n")).toDouble()) : 0;
            };
            const qint64 n = count(inPeriod.sql, inPeriod.params);
            if (n <= 0) return out;
            // When the period holds at least half of the company's sales, walking them by amount to the
            // middle one passes fewer sales than reading the period's: the ends and the middle are read in
            // the order ORDER BY … DESC gives, whatever the amounts' types.
            if (2 * n >=
                count(QStringLiteral("SELECT TOTAL(sales) AS n FROM sale_day_totals WHERE company_id = ?"),
                      {companyId})) {
                const auto at = [&](const char* order, qint64 offset) {
                    QVariantList params = walk.params;
                    params << offset;
                    double value = 0;
                    c.each(walk.sql + QStringLiteral(" ORDER BY s.total_amount %1 LIMIT 1 OFFSET ?")
                                          .arg(QLatin1String(order)),
                           params, [&](sqlite3_stmt* row) { value = columnReal(row, 0); });
                    return value;
                };
                out.count = int(n);
                out.largest = at("DESC", 0);
                out.smallest = at("ASC", 0);
                out.middle = at("DESC", n / 2);
                return out;
            }
            // The amounts in the order ORDER BY … DESC gives them: numbers largest first, then the sales
            // without an amount (as 0). Only the middle one is looked for, not the whole order. An amount
            // stored as text or bytes sorts as SQLite orders those types, so such a period is read sorted
            // by SQLite instead.
            std::vector<double> numbers;
            qsizetype missing = 0;
            bool other = false;
            c.each(st.sql, st.params, [&](sqlite3_stmt* row) {
                switch (sqlite3_column_type(row, 0)) {
                    case SQLITE_NULL:
                        ++missing;
                        break;
                    case SQLITE_INTEGER:
                    case SQLITE_FLOAT:
                        numbers.push_back(sqlite3_column_double(row, 0));
                        break;
                    default:
                        other = true;
                        break;
                }
            });
            if (other) {
                std::vector<double> all;
                c.each(sorted.sql, sorted.params,
                       [&](sqlite3_stmt* row) { all.push_back(columnReal(row, 0)); });
                if (all.empty()) return out;
                out.count = int(all.size());
                out.largest = all.front();
                out.smallest = all.back();
                out.middle = all[all.size() / 2];
                return out;
            }
            const size_t total = numbers.size() + size_t(missing);
            if (total == 0) return out;
            out.count = int(total);
            if (!numbers.empty()) {
                const auto [least, most] = std::minmax_element(numbers.begin(), numbers.end());
                out.largest = *most;
                out.smallest = missing > 0 ? 0.0 : *least;
            }
            const size_t middle = total / 2;
            if (middle < numbers.size()) {
                const auto at = numbers.begin() + qsizetype(middle);
                std::nth_element(numbers.begin(), at, numbers.end(), std::greater<double>());
                out.middle = *at;
            }
            return out;
        });
}

QCoro::Task<QList<QVariantMap>> DashboardRepository::getAuditShortageItems(QString companyId, PeriodBounds bounds,
                                                                           WarehouseScope warehouseId) {
    // The ten largest losses are found from the index of the counts' lines alone, in the pass the key
    // figures read too; only their names are then read from the lines themselves. Equal losses keep the
    // lines' order.
    const Statement st = shortLines(companyId, bounds, warehouseId);
    return guardedRead<QList<QVariantMap>>(
        m_db, "getAuditShortageItems", {}, [st, memo = m_memo](SqliteConnection& c, const ReadState& at) {
            Rows rows = memo->shortLinesOf(c, at, st)->largest;
            for (Row& row : rows) {
                const QVariant line = row.take(QStringLiteral("line"));
                const std::optional<Row> named = c.queryFirst(
                    QStringLiteral("SELECT product_name FROM audit_items WHERE rowid = ?"), {line});
                row.insert(QStringLiteral("product_name"),
                           named ? named->value(QStringLiteral("product_name")) : QVariant());
            }
            return rows;
        });
}

QCoro::Task<GoodsServicesBreakdown> DashboardRepository::getGoodsServicesBreakdown(QString companyId,
                                                                                   PeriodBounds bounds,
                                                                                   WarehouseScope warehouseId) {
    return guardedRead<GoodsServicesBreakdown>(
        m_db, "getGoodsServicesBreakdown", {}, [=, memo = m_memo](SqliteConnection& c, const ReadState& at) {
            const std::shared_ptr<const PeriodLines> lines =
                memo->linesOf(c, at, companyId, bounds, warehouseId);
            if (lines->unnamedGoods)
                qCDebug(lcDashboard) << "DashboardRepository getGoodsServicesBreakdown: skipped the lines without a name";
            return lines->goodsServices;
        });
}

QCoro::Task<OperationsSummary> DashboardRepository::getOperationsSummary(QString companyId, PeriodBounds bounds,
                                                                         WarehouseScope warehouseId) {
    Statement sales(QStringLiteral("SELECT COALESCE(SUM(sales), 0) AS cnt, COALESCE(SUM(revenue), 0) AS total "
                                   "FROM sale_day_totals WHERE company_id = ?"),
                    companyId, bounds, QStringLiteral("day"));
    sales.dayWarehouse(warehouseId);
    Statement arrivals(QStringLiteral("SELECT COUNT(*) AS cnt, COALESCE(SUM(total_amount), 0) AS total FROM arrivals "
                                      "WHERE company_id = ?"),
                       companyId, bounds, QStringLiteral("created_at"));
    arrivals.warehouse(warehouseId, QStringLiteral("warehouse_id"));
    Statement transfers(QStringLiteral("SELECT COUNT(*) AS cnt FROM transfers WHERE company_id = ?"), companyId,
                        bounds, QStringLiteral("created_at"));
    if (warehouseId) {
        transfers.sql += QStringLiteral(" AND (from_warehouse_id = ? OR to_warehouse_id = ?)");
        transfers.params << *warehouseId << *warehouseId;
    }
    Statement audits(QStringLiteral("SELECT COUNT(*) AS cnt FROM audits WHERE company_id = ? AND status = 'completed'"),
                     companyId, bounds, QStringLiteral("created_at"));
    audits.warehouse(warehouseId, QStringLiteral("warehouse_id"));
    Statement writeOffs(QStringLiteral("SELECT COUNT(*) AS cnt, COALESCE(SUM(total_cost), 0) AS total FROM write_offs "
                                       "WHERE company_id = ?"),
                        companyId, bounds, QStringLiteral("created_at"));
    writeOffs.warehouse(warehouseId, QStringLiteral("warehouse_id"));
    Statement expenses(QStringLiteral("SELECT COUNT(*) AS cnt, COALESCE(SUM(amount), 0) AS total FROM employee_expenses "
                                      "WHERE company_id = ? AND (status != 'deleted' OR status IS NULL)"),
                       companyId, bounds, QStringLiteral("created_at"));
    return guardedRead<OperationsSummary>(m_db, "getOperationsSummary", {}, [=](SqliteConnection& c) {
        OperationsSummary o;
        const auto one = [&c](const Statement& st) { return c.queryFirst(st.sql, st.params).value_or(Row()); };
        Row r = one(sales);
        o.salesCount = wholeOf(r.value(QStringLiteral("cnt")));
        o.salesTotal = realOf(r.value(QStringLiteral("total")));
        r = one(arrivals);
        o.arrivalsCount = wholeOf(r.value(QStringLiteral("cnt")));
        o.arrivalsTotal = realOf(r.value(QStringLiteral("total")));
        o.transfersCount = wholeOf(one(transfers).value(QStringLiteral("cnt")));
        o.auditsCount = wholeOf(one(audits).value(QStringLiteral("cnt")));
        // Write-offs and expenses fail on their own: the other figures stand.
        for (auto [st, count, total] : {std::tuple{&writeOffs, &o.writeOffsCount, &o.writeOffsTotal},
                                        std::tuple{&expenses, &o.expensesCount, &o.expensesTotal}}) {
            try {
                r = one(*st);
                *count = wholeOf(r.value(QStringLiteral("cnt")));
                *total = realOf(r.value(QStringLiteral("total")));
            } catch (const std::exception& e) {
                logFailure("getOperationsSummary", e);
            }
        }
        return o;
    });
}

QCoro::Task<QList<ChartPoint>> DashboardRepository::getRevenueChartData(QString companyId, DatePeriod period,
                                                                        WarehouseScope warehouseId, QDateTime now) {
    const PeriodBounds bounds = periodBounds(period);
    Statement st(QStringLiteral("SELECT s.total_amount, s.created_at FROM sales s WHERE s.company_id = ? "
                                "AND s.total_amount > 0 AND ") + kCompletedTillSale,
                 companyId, bounds, QStringLiteral("s.created_at"));
    st.warehouse(warehouseId, QStringLiteral("s.warehouse_id"));
    const qint64 days = period.days();
    const bool hourly = days < 2;
    const int lastHour = (hourly && period.start == now.date()) ? now.time().hour() : 23;
    // By day the per-day sums serve, except for the days they cannot: a day with a sale whose time is
    // not in the local form, and a day on which the clock changes (a time in a skipped hour cannot be
    // read). The sales of those days are read one by one.
    Statement sums(QStringLiteral("SELECT day, SUM(chart_revenue), SUM(odd_times) FROM sale_day_totals "
                                  "WHERE company_id = ?"),
                   companyId, bounds, QStringLiteral("day"));
    sums.dayWarehouse(warehouseId).tail(QStringLiteral("GROUP BY day"));
    QSet<QString> clockChanges;
    if (!hourly) {
        json::LocalTimeReader zone;
        for (qint64 i = 0; i < days; ++i) {
            const QDate d = period.start.addDays(i);
            if (zone.nearClockChange(d)) clockChanges.insert(d.toString(Qt::ISODate));
        }
    }
    return guardedRead<QList<ChartPoint>>(m_db, "getRevenueChartData", {}, [=](SqliteConnection& c) {
        // Buckets by the local date or hour of each sale's time; a row whose time cannot be read is
        // skipped and logged rather than blanking the chart.
        QList<double> buckets(hourly ? 24 : days, 0.0);
        int skipped = 0;
        const auto add = [&](sqlite3_stmt* row) {
            const QDateTime at = json::parseDateTime(columnText(row, 1));
            if (!at.isValid()) {
                ++skipped;
                return;
            }
            const qint64 i = hourly ? at.time().hour() : period.start.daysTo(at.date());
            if (i >= 0 && i < buckets.size()) buckets[i] += columnReal(row, 0);
        };
        if (hourly) {
            c.each(st.sql, st.params, add);
        } else {
            QSet<QString> oneByOne = clockChanges;
            c.each(sums.sql, sums.params, [&](sqlite3_stmt* row) {
                const QString day = columnText(row, 0);
                if (columnWhole(row, 2) > 0) oneByOne.insert(day);
                if (oneByOne.contains(day)) return;
                const qint64 i = period.start.daysTo(QDate::fromString(day, Qt::ISODate));
                if (i >= 0 && i < buckets.size()) buckets[i] += columnReal(row, 1);
            });
            for (const QString& day : std::as_const(oneByOne)) {
                // Every sale written on that day, wherever its time falls.
                const QDate date = QDate::fromString(day, Qt::ISODate);
                Statement one(st.head, companyId, date.isValid() ? periodBounds({date, date}) : bounds,
                              QStringLiteral("s.created_at"));
                one.warehouse(warehouseId, QStringLiteral("s.warehouse_id"));
                one.sql += QStringLiteral(" AND substr(s.created_at, 1, 10) = ?");
                one.params << day;
                c.each(one.sql, one.params, add);
            }
        }
        if (skipped > 0)
            qCDebug(lcDashboard).noquote() << "DashboardRepository getRevenueChartData: skipped" << skipped
                                           << "sales with an unreadable time";
        QList<ChartPoint> out;
        if (hourly) {
            for (int h = 0; h <= lastHour; ++h)
                out.append({QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')), buckets[h]});
        } else {
            for (qint64 i = 0; i < days; ++i)
                out.append({period.start.addDays(i).toString(QStringLiteral("dd.MM")), buckets[i]});
        }
        return out;
    });
}

QCoro::Task<QList<Product>> DashboardRepository::getStockAlertProducts(QString companyId, PeriodBounds bounds,
                                                                       WarehouseScope warehouseId) {
    // Products whose stock is plainly normal (whole numbers, above every lower mark and within the
    // upper one) are left in the database; the zone rule judges the rest.
    QString productsSql = productSelectSql() + QStringLiteral(
        " WHERE company_id = ? AND NOT COALESCE(typeof(quantity) = 'integer' AND typeof(min_stock) = 'integer' "
        "AND typeof(max_stock) IN ('integer', 'null') AND quantity > MAX(min_stock, 1) "
        "AND quantity <= COALESCE(max_stock, CASE WHEN min_stock < 1 THEN 100 ELSE min_stock * 5 END), 0)");
    QVariantList productParams{companyId};
    if (warehouseId) {
        productsSql += QStringLiteral(" AND warehouse_id = ?");
        productParams.append(*warehouseId);
    }
    // Every completed sale counts here, whatever its type.
    const auto read = [=, memo = m_memo](SqliteConnection& c, const ReadState& at) {
        const QList<Product> products = readProducts(c, productsSql, productParams);
        const std::shared_ptr<const PeriodLines> lines = memo->linesOf(c, at, companyId, bounds, warehouseId);
        QList<Product> alerts;
        QJsonArray ids;
        for (const Product& p : products) {
            if (p.stockZone() == StockZone::normal) continue;
            alerts.append(p);
            ids.append(p.id());
        }
        // The whole months' sums of the alerts' products, added to the edges' own.
        LineGroups<SoldSums> months;
        if (lines->parts.hasMonths() && !alerts.isEmpty()) {
            Statement st = monthRows(
                QStringLiteral("SELECT product, CASE WHEN qty_n > 0 THEN qty END, last, lines, qty_n"),
                kSaleProductTotals, companyId, lines->parts, warehouseId, MonthKeys::Stretch);
            st.sql += QStringLiteral(" AND product IN (SELECT value FROM json_each(?))");
            st.params.append(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
            c.each(st.sql, st.params, [&](sqlite3_stmt* row) {
                SoldSums& sums = months.at(textCell(row, 0));
                Number units = Number::of(row, 1);
                units.count = sqlite3_column_int64(row, 4);
                sums.units.add(units);
                sums.last.add(textCell(row, 2));
                sums.lines += sqlite3_column_int64(row, 3);
            });
        }
        QList<Product> out;
        json::LocalTimeReader times;
        for (const Product& p : std::as_const(alerts)) {
            const QByteArray id = p.id().toUtf8();
            const std::string_view key(id.constData(), size_t(id.size()));
            SoldSums sums;
            if (const SoldSums* it = lines->byProduct.find(key)) sums = *it;
            if (const SoldSums* it = months.find(key)) {
                sums.units.add(it->units);
                if (it->last.any()) sums.last.add(it->last.view());
                sums.lines += it->lines;
            }
            // Every line of the product taken away: none sold in the period.
            if (sums.lines <= 0) sums = SoldSums();
            Product::Changes changes;
            changes.soldLast30Days = int(sums.units.asWhole());
            if (sums.last.any()) {
                const QDateTime last = times.parse(sums.last.text());
                if (last.isValid()) changes.lastSoldAt = last;
            }
            out.append(p.copyWith(changes));
        }
        return out;
    };
    return guardedRead<QList<Product>>(m_db, "getStockAlertProducts", {}, read);
}

int DashboardRepository::daysSinceSale(const QDateTime& lastSold, QDate today) {
    // Calendar days, so a 23- or 25-hour day still counts as one; a part day is not a whole one.
    const qint64 days = lastSold.date().daysTo(today);
    const bool partDay = lastSold.time() != QTime(0, 0);
    if (!partDay || days == 0) return int(days);
    return int(days > 0 ? days - 1 : days);
}

QList<Product> DashboardRepository::sortStockAlerts(QList<Product> products, StockSortField field, bool ascending,
                                                    QDate today) {
    if (field == StockSortField::stale) {
        // Each product's days counted once, not at every comparison (its last sale is read from text).
        std::vector<std::pair<int, qsizetype>> keyed;
        keyed.reserve(size_t(products.size()));
        for (qsizetype i = 0; i < products.size(); ++i) {
            const std::optional<QDateTime> last = products[i].lastSoldAt();
            keyed.emplace_back(last ? daysSinceSale(*last, today) : 999, i);
        }
        // Ascending puts the longest-unsold first.
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? b.first < a.first : a.first < b.first;
        });
        QList<Product> sorted;
        sorted.reserve(products.size());
        for (const auto& k : keyed) sorted.append(products[k.second]);
        return sorted;
    }
    const auto less = [field](const Product& a, const Product& b) {
        return field == StockSortField::quantity ? a.quantity() < b.quantity()
                                                 : a.soldLast30Days() < b.soldLast30Days();
    };
    std::stable_sort(products.begin(), products.end(),
                     [&](const Product& a, const Product& b) { return ascending ? less(a, b) : less(b, a); });
    return products;
}

}  // namespace velkaro
