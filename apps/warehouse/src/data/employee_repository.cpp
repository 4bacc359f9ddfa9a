#include "data/employee_repository.h"

#include "common/ids.h"
#include "models/record_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace velkaro {

Q_LOGGING_CATEGORY(lcStaff, "velkaro.staff")

namespace {

QJsonValue joinedIds(const std::optional<QStringList>& ids) {
    if (ids && ids->isEmpty()) throw std::invalid_argument("an empty list of allowed warehouses reads as all");
    return ids ? QJsonValue(ids->join(QLatin1Char(','))) : QJsonValue(QJsonValue::Null);
}

// A personal field of a change: a clear flag writes null, a given value itself, neither no key.
void putPersonal(QJsonObject& row, const char* column, const std::optional<QString>& value, bool clear) {
    if (clear)
        row.insert(QLatin1String(column), QJsonValue::Null);
    else if (value)
        row.insert(QLatin1String(column), *value);
}

}  // namespace

QString legacyRoleForName(const QString& roleName) {
    const QString name = roleName.toLower();
    for (const char* word : {"owner", "владелец", "хозяин"})
        if (name.contains(QString::fromUtf8(word))) return QStringLiteral("owner");
    for (const char* word : {"manager", "менеджер", "управляющий"})
        if (name.contains(QString::fromUtf8(word))) return QStringLiteral("manager");
    return QStringLiteral("cashier");
}

QString localTimestamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

EmployeeRepository::EmployeeRepository(SupabaseClient* client, UuidGenerator uuid)
    : m_client(client), m_uuid(std::move(uuid)) {
    if (!m_uuid) m_uuid = newUuid;
}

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
            if (!row.isObject()) throw std::runtime_error("employee row is not an object");
            out << Employee::fromJson(row.toObject());
        }
        co_return out;
    } catch (const std::exception& e) {
        qCWarning(lcStaff).noquote() << "EmployeeRepository getEmployees Supabase error: " << e.what();
    }
    co_return QList<Employee>{};
}

QCoro::Task<Employee> EmployeeRepository::createEmployee(QString companyId, NewEmployee v) {
    const QString id = m_uuid();
    const QString now = localTimestamp();
    const QString legacy = co_await _determineLegacyRole(v.roleId);
    QJsonObject row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("company_id"), companyId);
    row.insert(QStringLiteral("name"), v.name);
    row.insert(QStringLiteral("pin_code"), v.pinCode);
    row.insert(QStringLiteral("role_id"), json::value(v.roleId));
    row.insert(QStringLiteral("role"), legacy);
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

QCoro::Task<> EmployeeRepository::updateEmployee(EmployeeChanges c) {
    QJsonObject row;
    row.insert(QStringLiteral("name"), c.name);
    if (c.pinCode) row.insert(QStringLiteral("pin_code"), *c.pinCode);
    if (c.clearRole) {
        row.insert(QStringLiteral("role_id"), QJsonValue::Null);
        row.insert(QStringLiteral("role"), QStringLiteral("cashier"));
    } else if (c.roleId) {
        row.insert(QStringLiteral("role_id"), *c.roleId);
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

QCoro::Task<> EmployeeRepository::deleteEmployee(QString id) {
    const QJsonValue removed = co_await m_client->from(QStringLiteral("employees"))
                                   .remove()
                                   .eq(QStringLiteral("id"), id)
                                   .select(QStringLiteral("id"))
                                   .execute();
    if (removed.toArray().isEmpty()) throw std::runtime_error("no employee with this id");
}

QCoro::Task<bool> EmployeeRepository::isPinCodeTaken(QString companyId, QString pinCode,
                                                     std::optional<QString> excludeId) {
    QJsonObject args;
    args.insert(QStringLiteral("p_login"), pinCode);
    const QJsonValue anywhere = co_await m_client->rpc(QStringLiteral("is_login_taken"), args).execute();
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

const vx::Provider<std::shared_ptr<EmployeeRepository>> employeeRepositoryProvider{
    "employeeRepository",
    [](vx::Ref& ref) { return std::make_shared<EmployeeRepository>(ref.watch(supabaseClientProvider)); }};

}  // namespace velkaro
