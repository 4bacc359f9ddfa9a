/*
 * Serves an employee's record, sales activity and expenses from two places. The records live on
 * the backend: reads, inserts, updates, deletions and the login check go straight to it and touch
 * no local table. Activity is summed from the local sales tables alone. Expenses are written
 * locally together with a queue entry in one transaction, and listed by copying the backend's
 * answer into the local table, merging in the rows still waiting in the queue, and falling back to
 * the local rows when that fails. Each expense listing carries a text of the local state, which
 * can be read again later for comparison.
 */
#include "data/employee_repository.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/backend_row_cache.h"
#include "data/power_sync_db.h"
#include "data/repository_queue.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velkaro {

Q_LOGGING_CATEGORY(lcStaff, "velkaro.staff")

namespace {

// Joins the ids with commas, so "a" and "b" give "a,b", and gives JSON null when there is no list.
// An empty list throws, since it would be stored as an empty text and lose its meaning of "none
// allowed".
QJsonValue joinedIds(const std::optional<QStringList>& ids) {
    if (ids && ids->isEmpty()) throw std::invalid_argument("an empty list of allowed warehouses reads as all");
    return ids ? QJsonValue(ids->join(QLatin1Char(','))) : QJsonValue(QJsonValue::Null);
}

// A personal field of a change: a clear flag writes null, a given value itself, neither no key.
void putPersonal(QJsonObject& row, const char* column, const std::optional<QString>& value, bool clear) {
    // The clear flag wins when a value is given as well. With neither, the key stays out of the
    // row and the update leaves the column as it is.
    if (clear)
        row.insert(QLatin1String(column), QJsonValue::Null);
    else if (value)
        row.insert(QLatin1String(column), *value);
}

// Names the local table, the backend table and the table given to the queue alike.
const QString kExpenses = QStringLiteral("employee_expenses");
// The same word stands as a literal in kLocalExpenses and in the UPDATE of deleteExpense; all of
// them must agree.
const QString kDeleted = QStringLiteral("deleted");

// The order matters: addExpense takes its parameters in this order, skipping the keys its row
// lacks, and its INSERT names the columns in the same one. A column added here also becomes part
// of the copy from the backend.
const QStringList& expenseColumns() {
    static const QStringList columns{"id",         "company_id", "warehouse_id", "employee_id",
                                     "employee_name", "amount",  "comment",      "created_by",
                                     "status",     "deleted_by", "deleted_at",   "created_at"};
    return columns;
}

// No company, warehouse or sale-type filter: every completed sale of the employee counts.
const QString kActivityTotals = QStringLiteral(
    "SELECT COUNT(*) as total_count, COALESCE(SUM(total_amount), 0) as total_revenue FROM sales "
    "WHERE employee_id = ? AND status = 'completed' AND created_at >= ? AND created_at <= ?");
// Ties of quantity go by sum, then name, so the order is the same on every read.
const QString kActivityTop = QStringLiteral(
    "SELECT si.product_name, SUM(si.quantity) as total_qty, SUM(si.selling_price * si.quantity) as total_sum "
    "FROM sale_items si JOIN sales s ON si.sale_id = s.id "
    "WHERE s.employee_id = ? AND s.status = 'completed' AND s.created_at >= ? AND s.created_at <= ? "
    "GROUP BY si.product_id, si.product_name ORDER BY total_qty DESC, total_sum DESC, si.product_name LIMIT 5");

// The IS NULL test keeps rows without a status: in SQL, NULL != 'deleted' is NULL and would drop
// them.
const QString kLocalExpenses = QStringLiteral(
    "SELECT * FROM employee_expenses WHERE employee_id = ? AND (status != 'deleted' OR status IS NULL) "
    "ORDER BY created_at DESC LIMIT ?");
// One text for all of an employee's expenses, deleted ones included, so that an addition, an edit
// or a deletion changes it. A row e1, active, of amount 50, without a comment, created at T, gives
// "e1|active|50||T|". COALESCE is needed because joining with a NULL gives NULL, and group_concat
// leaves such a row out. The inner ORDER BY keeps the text from depending on storage order.
const QString kLocalState = QStringLiteral(
    "SELECT group_concat(id || '|' || COALESCE(status, '') || '|' || COALESCE(amount, '') || '|' || "
    "COALESCE(comment, '') || '|' || COALESCE(created_at, '') || '|' || COALESCE(deleted_at, ''), ';') AS state "
    "FROM (SELECT * FROM employee_expenses WHERE employee_id = ? ORDER BY id)");

// Runs inside the caller's transaction, so the text describes the same data as the rows listed
// there. Without expenses group_concat gives NULL, which becomes an empty string.
QString localState(Transaction& tx, const QString& employeeId) {
    const std::optional<Row> row = tx.getOptional(kLocalState, {employeeId});
    return row ? row->value(QStringLiteral("state")).toString() : QString();
}

// A row with no status counts as not deleted, as in kLocalExpenses.
bool isDeleted(const QVariantMap& row) {
    return row.value(QStringLiteral("status")).toString() == kDeleted;
}

// Newest first, rows without a time last.
void sortNewestFirst(QList<QVariantMap>& rows) {
    // Stable, so rows with equal times keep the order they came in.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap& a, const QVariantMap& b) {
        const QString x = a.value(QStringLiteral("created_at")).toString();
        const QString y = b.value(QStringLiteral("created_at")).toString();
        // When just one time is empty, the row that has one goes first. Two empty times fall
        // through to the comparison below, which is false both ways and makes them equal, as the
        // sort requires.
        if (x.isEmpty() != y.isEmpty()) return y.isEmpty();
        // Compares text, not parsed times: year first and fixed width make the later time the
        // greater string.
        return x > y;
    });
}

// Takes its strings by value because the coroutine outlives the call that starts it; the database
// must live until it ends.
QCoro::Task<QVariantMap> activityOf(PowerSyncDb* db, QString employeeId, QString from, QString to) {
    // Both statements bind the employee, the start and the end in this order, so a change to the
    // placeholders of one must keep to it.
    const QVariantList params{employeeId, from, to};
    const std::optional<Row> totals = co_await db->getOptional(kActivityTotals, params);
    const Rows top = co_await db->getAll(kActivityTop, params);
    QVariantList items;
    for (const Row& row : top) items.append(row);
    // The aggregate gives a row even when no sale matches; the fallbacks here turn an absent row
    // or value into zero.
    const QVariant count = totals ? totals->value(QStringLiteral("total_count")) : QVariant();
    const QVariant revenue = totals ? totals->value(QStringLiteral("total_revenue")) : QVariant();
    co_return QVariantMap{{QStringLiteral("salesCount"), count.isNull() ? 0 : count.toInt()},
                          {QStringLiteral("totalRevenue"), revenue.isNull() ? 0.0 : revenue.toDouble()},
                          {QStringLiteral("topItems"), items}};
}

}  // namespace

// Looks for the words anywhere in the name, ignoring case. Owner words are tried first, so "Owner
// and manager" gives "owner", while "Старший менеджер" gives "manager". A name with none of the
// words gives "cashier".
QString legacyRoleForName(const QString& roleName) {
    const QString name = roleName.toLower();
    for (const char* word : {"owner", "владелец", "хозяин"})
        if (name.contains(QString::fromUtf8(word))) return QStringLiteral("owner");
    for (const char* word : {"manager", "менеджер", "управляющий"})
        if (name.contains(QString::fromUtf8(word))) return QStringLiteral("manager");
    return QStringLiteral("cashier");
}

// Local wall-clock time to the millisecond, with no offset: five past nine ends in
// "T09:05:00.000".
QString localTimestamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

EmployeeRepository::EmployeeRepository(SupabaseClient* client, UuidGenerator uuid, PowerSyncDb* db,
                                       SyncOutbox* outbox)
    : m_client(client), m_uuid(std::move(uuid)), m_db(db), m_outbox(requireQueue(db, outbox)) {
    // An empty generator is replaced here, so the methods can call m_uuid without a check.
    if (!m_uuid) m_uuid = newUuid;
}

// Checked at use, not at construction: the methods that speak to the backend alone work without a
// local database, the others throw here.
PowerSyncDb& EmployeeRepository::db() {
    if (!m_db) throw std::logic_error("the employee store has no local database");
    return *m_db;
}

// A failure is logged and gives an empty list, so the caller cannot tell it from a company without
// employees.
QCoro::Task<QList<Employee>> EmployeeRepository::getEmployees(QString companyId) {
    try {
        const QJsonArray rows = co_await m_client->from(QStringLiteral("employees"))
                                    .select()
                                    .eq(QStringLiteral("company_id"), companyId)
                                    .order(QStringLiteral("name"), false, false)
                                    .fetchAll();
        QList<Employee> out;
        out.reserve(rows.size());
        for (const QJsonValue row : rows) {
            // One malformed row gives up the whole answer: the throw lands in the catch below, and
            // the rows already read are dropped.
            if (!row.isObject()) throw std::runtime_error("employee row is not an object");
            out << Employee::fromJson(row.toObject());
        }
        co_return out;
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "EmployeeRepository getEmployees Supabase error: " << e.what();
    }
    co_return QList<Employee>{};
}

// Failures go to the caller, unlike in getEmployees. The result is built from the row the backend
// returns, not from the one sent.
QCoro::Task<Employee> EmployeeRepository::createEmployee(QString companyId, NewEmployee v) {
    const QString id = m_uuid();
    const QString now = localTimestamp();
    // Both the role id and this text are stored. A failed lookup does not stop the creation: it
    // gives "cashier".
    const QString legacy = co_await _determineLegacyRole(v.roleId);
    QJsonObject row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("company_id"), companyId);
    row.insert(QStringLiteral("name"), v.name);
    row.insert(QStringLiteral("pin_code"), v.pinCode);
    row.insert(QStringLiteral("role_id"), json::value(v.roleId));
    row.insert(QStringLiteral("role"), legacy);
    // An empty list throws here, before the insert is sent.
    row.insert(QStringLiteral("allowed_warehouses"), joinedIds(v.allowedWarehouses));
    row.insert(QStringLiteral("is_active"), true);
    row.insert(QStringLiteral("phone"), json::value(v.phone));
    row.insert(QStringLiteral("inn"), json::value(v.inn));
    row.insert(QStringLiteral("passport_number"), json::value(v.passportNumber));
    row.insert(QStringLiteral("passport_issued_by"), json::value(v.passportIssuedBy));
    row.insert(QStringLiteral("passport_issued_date"), json::value(v.passportIssuedDate));
    row.insert(QStringLiteral("salary_type"), salaryTypeToString(v.salaryType));
    row.insert(QStringLiteral("salary_amount"), v.salaryAmount);
    row.insert(QStringLiteral("salary_auto_deduct"), v.salaryAutoDeduct);
    row.insert(QStringLiteral("created_at"), now);
    row.insert(QStringLiteral("updated_at"), now);
    const QJsonValue stored =
        co_await m_client->from(QStringLiteral("employees")).insert(row).select().single().execute();
    co_return Employee::fromJson(stored.toObject());
}

// The name and the active flag are sent on every update, so the caller must fill them in even when
// they did not change. The other fields are sent only when given or cleared.
QCoro::Task<> EmployeeRepository::updateEmployee(EmployeeChanges c) {
    QJsonObject row;
    row.insert(QStringLiteral("name"), c.name);
    if (c.pinCode) row.insert(QStringLiteral("pin_code"), *c.pinCode);
    // role_id and role change together, so that the text keeps matching the role. Clearing wins
    // over a new id.
    if (c.clearRole) {
        row.insert(QStringLiteral("role_id"), QJsonValue::Null);
        row.insert(QStringLiteral("role"), QStringLiteral("cashier"));
    } else if (c.roleId) {
        row.insert(QStringLiteral("role_id"), *c.roleId);
        // A role that is not found or cannot be read is written as "cashier" beside the new id.
        row.insert(QStringLiteral("role"), co_await _determineLegacyRole(c.roleId));
    }
    if (c.clearAllowedWarehouses)
        row.insert(QStringLiteral("allowed_warehouses"), QJsonValue::Null);
    else if (c.allowedWarehouses)
        row.insert(QStringLiteral("allowed_warehouses"), joinedIds(c.allowedWarehouses));
    row.insert(QStringLiteral("is_active"), c.isActive);
    putPersonal(row, "phone", c.phone, c.clearPhone);
    putPersonal(row, "inn", c.inn, c.clearInn);
    putPersonal(row, "passport_number", c.passportNumber, c.clearPassportNumber);
    putPersonal(row, "passport_issued_by", c.passportIssuedBy, c.clearPassportIssuedBy);
    putPersonal(row, "passport_issued_date", c.passportIssuedDate, c.clearPassportIssuedDate);
    if (c.salaryType) row.insert(QStringLiteral("salary_type"), salaryTypeToString(*c.salaryType));
    if (c.salaryAmount) row.insert(QStringLiteral("salary_amount"), *c.salaryAmount);
    if (c.salaryAutoDeduct) row.insert(QStringLiteral("salary_auto_deduct"), *c.salaryAutoDeduct);
    row.insert(QStringLiteral("updated_at"), localTimestamp());
    // Asks for the row back: an update that row-level security hides matches nothing and must not
    // pass for a success.
    const QJsonValue changed = co_await m_client->from(QStringLiteral("employees"))
                                   .update(row)
                                   .eq(QStringLiteral("id"), c.id)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (changed.toArray().isEmpty()) throw std::runtime_error("no employee with this id");
}

// Removes the backend row itself, whereas an expense is only marked as deleted. Asking for the id
// back tells a removal from a request that matched nothing, which throws.
QCoro::Task<> EmployeeRepository::deleteEmployee(QString id) {
    const QJsonValue removed = co_await m_client->from(QStringLiteral("employees"))
                                   .remove()
                                   .eq(QStringLiteral("id"), id)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (removed.toArray().isEmpty()) throw std::runtime_error("no employee with this id");
}

// Asks first whether any row holds the login, then whether that row is the edited employee's. If
// E1 holds it, editing E1 finds a row and gives false; editing E2 finds none and gives true.
QCoro::Task<bool> EmployeeRepository::isPinCodeTaken(QString companyId, QString pinCode,
                                                     std::optional<QString> excludeId) {
    QJsonObject args;
    args.insert(QStringLiteral("p_login"), pinCode);
    const QJsonValue anywhere = co_await m_client->rpc(QStringLiteral("is_login_taken"), args).execute();
    // Anything but a plain yes or no throws, so that a null answer is not taken for a free login.
    if (!anywhere.isBool()) throw std::runtime_error("login check gave no answer");
    if (!anywhere.toBool()) co_return false;
    if (!excludeId) co_return true;
    // A login is held by one row at most (the backend keeps them unique), so it is free for the edited
    // employee exactly when that row is his own.
    const QJsonValue own = co_await m_client->from(QStringLiteral("employees"))
                               .select(QStringLiteral("id"))
                               .eq(QStringLiteral("company_id"), companyId)
                               .eq(QStringLiteral("id"), *excludeId)
                               .eq(QStringLiteral("pin_code"), pinCode)
                               .execute();
    co_return own.toArray().isEmpty();
}

// Every way without a readable name ends in "cashier": no id, no such role, a name that is not
// text, a failed request (logged).
QCoro::Task<QString> EmployeeRepository::_determineLegacyRole(std::optional<QString> roleId) {
    if (!roleId) co_return QStringLiteral("cashier");
    try {
        const QJsonValue row = co_await m_client->from(QStringLiteral("roles"))
                                   .select(QStringLiteral("name"))
                                   .eq(QStringLiteral("id"), *roleId)
                                   .maybeSingle()
                                   .execute();
        const QJsonValue name = row.toObject().value(QStringLiteral("name"));
        if (!name.isString()) co_return QStringLiteral("cashier");
        co_return legacyRoleForName(name.toString());
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "Error determining legacy role for roleId " + *roleId + ": "
                                     << e.what();
    }
    co_return QStringLiteral("cashier");
}

// The period always ends now; without a start it covers the last 30 days. Failures go to the
// caller.
QCoro::Task<QVariantMap> EmployeeRepository::getEmployeeActivity(QString employeeId, std::optional<QDateTime> start) {
    const QDateTime to = now();
    const QDateTime from = start ? *start : to.addDays(-30);
    co_return co_await activityOf(&db(), employeeId, json::formatDateTime(from), json::formatDateTime(to));
}

QCoro::Task<> EmployeeRepository::addExpense(QString companyId, QString employeeId, QString employeeName,
                                             double amount, std::optional<QString> comment, QString enteredBy) {
    // isfinite is needed beside the comparison: NaN <= 0 is false and would pass.
    if (!std::isfinite(amount) || amount <= 0) throw std::invalid_argument("an expense must be above zero");
    // One map feeds both the INSERT and the queue entry, so the two carry the same id and time.
    const QVariantMap row{{"id", m_uuid()},
                          {"company_id", companyId},
                          {"warehouse_id", QVariant()},
                          {"employee_id", employeeId},
                          {"employee_name", employeeName},
                          {"amount", amount},
                          {"comment", json::variant(comment)},
                          {"created_by", enteredBy},
                          {"status", QStringLiteral("active")},
                          {"created_at", json::formatDateTime(now())}};
    // Picks the values in the order of expenseColumns. deleted_by and deleted_at are not in the
    // row, which leaves ten values for the ten placeholders.
    QVariantList params;
    for (const QString& column : expenseColumns())
        if (row.contains(column)) params << row.value(column);
    SyncOutbox* outbox = m_outbox;
    // The insert and the queue entry commit or roll back together: an expense is neither kept
    // without being queued nor queued without being kept. The lambda holds copies and the outbox
    // pointer, not this.
    const std::function<void(Transaction&)> write = [row, params, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("INSERT INTO employee_expenses (id, company_id, warehouse_id, employee_id, "
                                  "employee_name, amount, comment, created_by, status, created_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   params);
        outbox->enqueueIn(tx, kExpenses, QStringLiteral("upsert"), row);
    };
    try {
        co_await db().writeTransaction(write);
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "EmployeeRepository addExpense error: " << errorText(e);
        // Rethrown so that the caller learns the expense was not saved.
        throw;
    }
}

// Marks the row and keeps it, so the deletion can be queued and localState changes with it. The
// queue entry carries just the id and the three changed columns, and is added even when the id
// matches no local row.
QCoro::Task<> EmployeeRepository::deleteExpense(QString expenseId, QString removedBy) {
    const QString at = json::formatDateTime(now());
    const QVariantMap change{{"id", expenseId}, {"status", kDeleted}, {"deleted_by", removedBy}, {"deleted_at", at}};
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [change, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("UPDATE employee_expenses SET status = 'deleted', deleted_by = ?, deleted_at = ? "
                                  "WHERE id = ?"),
                   {change.value("deleted_by"), change.value("deleted_at"), change.value("id")});
        outbox->enqueueIn(tx, kExpenses, QStringLiteral("update"), change);
    };
    try {
        co_await db().writeTransaction(write);
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "EmployeeRepository deleteExpense error: " << errorText(e);
        throw;
    }
}

// Throws on any failure and leaves the fallback to listEmployeeExpenses. The order matters: mark
// the queue, ask the backend, then write and merge in one transaction.
QCoro::Task<ExpenseListing> EmployeeRepository::backendExpenses(QString employeeId) {
    if (!m_client) throw std::runtime_error("backend client unavailable");
    // Rows queued now may reach the backend while it is read: the answer can predate them, so they
    // are neither overwritten by it nor dropped from the list.
    const QueueMark queuedBefore = co_await markQueue(db());
    PostgrestQuery query = m_client->from(kExpenses);
    query.select()
        .eq(QStringLiteral("employee_id"), employeeId)
        .neq(QStringLiteral("status"), kDeleted)
        .order(QStringLiteral("created_at"), false, false)
        .limit(kExpenseLimit);
    const QJsonValue answer = co_await query.execute();
    // Without this check an answer of another shape would read as an empty list, and the local
    // rows would not be used.
    if (!answer.isArray()) throw std::runtime_error("the expense list is not a list");
    const QJsonArray rows = answer.toArray();

    CacheTarget target;
    target.table = kExpenses;
    target.columns = expenseColumns();
    target.missing = CacheTarget::Missing::WriteNull;
    target.asked = queuedBefore;
    // One transaction: the copy, the rows still waiting in the queue and the local state after both.
    const std::function<ExpenseListing(Transaction&)> write = [target, rows, employeeId](Transaction& tx) {
        const CachedRows cached = writeBackendRows(tx, target, rows);
        const QSet<QString>& keptLocal = cached.pending;
        // Local versions of the rows that writeBackendRows left alone, by id. If the backend sends
        // A and B while a deletion of B and a new C wait here, the list becomes A and C.
        QHash<QString, QVariantMap> waiting;
        if (!keptLocal.isEmpty()) {
            const Rows local =
                tx.getAll(QStringLiteral("SELECT * FROM employee_expenses WHERE employee_id = ?"), {employeeId});
            for (const Row& row : local) {
                const QString id = row.value(QStringLiteral("id")).toString();
                if (keptLocal.contains(id)) waiting.insert(id, row);
            }
        }
        ExpenseListing listing;
        for (const QJsonValue value : rows) {
            QVariantMap row = value.toObject().toVariantMap();
            const QString id = row.value(QStringLiteral("id")).toString();
            // The local version replaces the backend's. It is copied before the erase, and erased
            // so that the loop further down adds only the rows the answer did not contain.
            if (const auto it = waiting.constFind(id); it != waiting.constEnd()) {
                row = *it;
                waiting.erase(it);
            }
            // Tested after the replacement, so a deletion still waiting in the queue hides a row
            // the backend lists as active.
            if (!isDeleted(row)) listing.rows.append(row);
        }
        // Added here and not yet on the backend.
        for (const QVariantMap& row : std::as_const(waiting))
            if (!isDeleted(row)) listing.rows.append(row);
        // Must come before the cut: the waiting rows were appended in hash order, and cutting
        // first could drop newer ones.
        sortNewestFirst(listing.rows);
        if (listing.rows.size() > kExpenseLimit) listing.rows.resize(kExpenseLimit);
        // Read after the copy, so that the text includes what this transaction has just written.
        listing.localState = localState(tx, employeeId);
        return listing;
    };
    co_return co_await db().writeTransaction(write);
}

// Any failure of the backend path, the local write included, is logged and answered from the local
// rows. The fallback stands after the catch because C++ allows no co_await inside a handler. Its
// own failures go to the caller.
QCoro::Task<ExpenseListing> EmployeeRepository::listEmployeeExpenses(QString employeeId) {
    try {
        co_return co_await backendExpenses(employeeId);
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "EmployeeRepository getEmployeeExpenses Supabase error: " << errorText(e);
    }
    // Reads only, yet in one transaction, so that the rows and the state text belong to the same
    // moment.
    const std::function<ExpenseListing(Transaction&)> read = [employeeId](Transaction& tx) {
        ExpenseListing listing;
        for (const Row& row : tx.getAll(kLocalExpenses, {employeeId, kExpenseLimit})) listing.rows.append(row);
        listing.localState = localState(tx, employeeId);
        return listing;
    };
    co_return co_await db().writeTransaction(read);
}

QCoro::Task<QList<QVariantMap>> EmployeeRepository::getEmployeeExpenses(QString employeeId) {
    ExpenseListing listing = co_await listEmployeeExpenses(std::move(employeeId));
    // The explicit move is needed: a member of a local object is not moved on return by itself.
    co_return std::move(listing.rows);
}

// Uses the same statement as localState, so its text equals that of a listing as long as the
// employee's expenses have not changed since.
QCoro::Task<QString> EmployeeRepository::expensesLocalState(QString employeeId) {
    const QString sql = kLocalState;
    const QVariantList params{employeeId};
    const std::optional<Row> row = co_await db().getOptional(sql, params);
    co_return row ? row->value(QStringLiteral("state")).toString() : QString();
}

}  // namespace velkaro
