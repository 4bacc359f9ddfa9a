/*
 * Signs owners and employees in through backend functions and reads or writes roles, companies and
 * warehouses, turning failures into values that callers can test. Both sign-ins and the renewal
 * run through one helper, which decodes the answer into a session and sorts failures into rejected
 * or failed. A new token is only returned in the outcome: the caller has to install it with
 * setSessionToken before later requests can carry it. Warehouses are looked up in the local
 * database first and on the backend second, while the other requests go straight to the backend.
 */
#include "data/auth_repository.h"

#include "common/error_text.h"

#include "common/ids.h"
#include "data/backend/backend_error.h"
#include "data/warehouse_repository.h"

#include <QJsonArray>

#include <stdexcept>

namespace velkaro {

Q_LOGGING_CATEGORY(lcAuth, "velkaro.auth")

const QStringList& allPermissionKeys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const QStringList keys{QStringLiteral("dashboard"),       QStringLiteral("sales"),
                                  QStringLiteral("income"),          QStringLiteral("transfer"),
                                  QStringLiteral("audit"),           QStringLiteral("write_offs"),
                                  QStringLiteral("inventory"),       QStringLiteral("services"),
                                  QStringLiteral("clients"),         QStringLiteral("employees"),
                                  QStringLiteral("reports"),         QStringLiteral("settings"),
                                  QStringLiteral("delivery_orders"), QStringLiteral("delivery_settings"),
                                  QStringLiteral("trivo_catalog")};
    return keys;
}

QString signInModeToString(SignInMode mode) {
    return mode == SignInMode::Owner ? QStringLiteral("owner") : QStringLiteral("employee");
}

// The inverse of signInModeToString, so the two must keep the same words. The match is exact and
// case-sensitive: "owner" gives Owner, "Owner" gives none, and SignInSession::fromJson then
// throws.
std::optional<SignInMode> signInModeFromString(const QString& text) {
    if (text == QLatin1String("owner")) return SignInMode::Owner;
    if (text == QLatin1String("employee")) return SignInMode::Employee;
    return std::nullopt;
}

SignInSession SignInSession::fromJson(const QJsonObject& json) {
    SignInSession s;
    const auto mode = signInModeFromString(json.value(QStringLiteral("mode")).toString());
    if (!mode) throw std::runtime_error("sign-in answer without a mode");
    s.mode = *mode;
    // Company, employee and role are decoded only from a JSON object; a null or absent field
    // leaves the optional empty instead of producing a blank record.
    if (const QJsonValue c = json.value(QStringLiteral("company")); c.isObject())
        s.company = Company::fromJson(c.toObject());
    if (const QJsonValue e = json.value(QStringLiteral("employee")); e.isObject())
        s.employee = Employee::fromJson(e.toObject());
    if (const QJsonValue r = json.value(QStringLiteral("role")); r.isObject())
        s.role = Role::fromJson(r.toObject());
    // A missing or non-array field reads as an empty array, so a session without warehouses is
    // accepted. The rows pass through the same decoder as rows of the local database.
    for (const QJsonValue w : json.value(QStringLiteral("warehouses")).toArray())
        s.warehouses << warehouseFromRow(w.toObject().toVariantMap());
    s.token = json.value(QStringLiteral("token")).toString();
    // JSON numbers arrive as doubles, which hold whole seconds exactly up to 2^53. A missing field
    // gives 0.
    s.expiresAt = qint64(json.value(QStringLiteral("expires_at")).toDouble());
    if (s.token.isEmpty()) throw std::runtime_error("sign-in answer without a token");
    // Checked only for employees: an owner session passes without an employee, and a missing role
    // is accepted in either mode.
    if (s.mode == SignInMode::Employee && !s.employee)
        throw std::runtime_error("sign-in answer without employee");
    return s;
}

// Both pointers are borrowed and must outlive any call still suspended. `client` is used without a
// null check, unlike `db`.
AuthRepository::AuthRepository(SupabaseClient* client, PowerSyncDb* db, UuidGenerator uuid)
    : m_client(client), m_db(db), m_uuid(std::move(uuid)) {
    // newId() calls this function directly, and calling an empty std::function would throw.
    if (!m_uuid) m_uuid = newUuid;
}

// The arguments are taken by value because the coroutine frame must own them while the request is
// awaited; references could dangle by then. For example, HTTP 401 ends as Rejected, while HTTP 500
// or a network error with status 0 ends as Failed.
QCoro::Task<SignInOutcome> AuthRepository::callSignIn(QString function, QJsonObject args, QString logPrefix) {
    SignInOutcome outcome;
    try {
        const QJsonValue answer = co_await m_client->rpc(function, args).execute();
        // An answer such as JSON null is a refusal, not an error, so it is not logged.
        if (!answer.isObject()) {
            outcome.status = SignInOutcome::Rejected;
            co_return outcome;
        }
        // Decoding comes before the status changes: if it throws, the outcome stays Failed with no
        // session, and Signed therefore implies a session.
        outcome.session = SignInSession::fromJson(answer.toObject());
        outcome.status = SignInOutcome::Signed;
    } catch (const BackendError& e) {
        // An expired or foreign token is refused before the function runs: the session is over.
        outcome.status =
            (e.status() == 401 || e.status() == 403) ? SignInOutcome::Rejected : SignInOutcome::Failed;
        qCWarning(lcAuth).noquote() << logPrefix << e.text();
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << logPrefix << e.what();
    }
    co_return outcome;
}

// The old token is not put back when the sign-in fails, so the client stays without one until
// setSessionToken is called.
QCoro::Task<SignInOutcome> AuthRepository::verifyByNameAndPassword(QString login, QString pin) {
    // A sign-in never goes out with the previous session's token.
    m_client->clearSessionToken();
    QJsonObject args;
    args.insert(QStringLiteral("p_login"), login);
    args.insert(QStringLiteral("p_pin"), pin);
    co_return co_await callSignIn(QStringLiteral("sign_in_employee"), args,
                                  QStringLiteral("Error verifying key+pin: "));
}

QCoro::Task<SignInOutcome> AuthRepository::verifyOwner(QString login, QString password) {
    m_client->clearSessionToken();
    QJsonObject args;
    args.insert(QStringLiteral("p_login"), login);
    args.insert(QStringLiteral("p_password"), password);
    co_return co_await callSignIn(QStringLiteral("sign_in_owner"), args,
                                  QStringLiteral("Error verifying owner: "));
}

// Keeps the current token for the request, because it identifies the session to renew. Without a
// token the answer is Rejected and nothing is sent.
QCoro::Task<SignInOutcome> AuthRepository::refreshSession() {
    if (!m_client->hasSessionToken()) co_return SignInOutcome{SignInOutcome::Rejected, std::nullopt};
    co_return co_await callSignIn(QStringLiteral("refresh_session"), {},
                                  QStringLiteral("Error renewing session: "));
}

QCoro::Task<std::optional<Role>> AuthRepository::getRole(QString roleId) {
    try {
        const QJsonValue row = co_await m_client->from(QStringLiteral("roles"))
                                   .select()
                                   .eq("id", roleId)
                                   .maybeSingle()
                                   .execute();
        // No matching row gives the same empty result as a failed request; only the failure leaves
        // a log line.
        if (!row.isObject()) co_return std::nullopt;
        co_return Role::fromJson(row.toObject());
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error fetching role: " << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Company>> AuthRepository::getCompanyById(QString companyId) {
    try {
        const QJsonValue row = co_await m_client->from(QStringLiteral("companies"))
                                   .select()
                                   .eq("id", companyId)
                                   .maybeSingle()
                                   .execute();
        if (!row.isObject()) co_return std::nullopt;
        co_return Company::fromJson(row.toObject());
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error fetching company: " << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Warehouse>> AuthRepository::getWarehouses(QString companyId,
                                                            std::optional<QStringList> allowedIds) {
    // A missing list and an empty list both mean no restriction. This also keeps an empty "IN ()"
    // out of the SQL below.
    const bool restricted = allowedIds && !allowedIds->isEmpty();
    if (m_db) {
        try {
            QString sql = QStringLiteral("SELECT * FROM warehouses WHERE organization_id = ?");
            QVariantList params{companyId};
            if (restricted) {
                // One placeholder per id, bound after the company id: three ids give "IN (?,?,?)"
                // and four parameters in total. The order of `params` must follow the order of the
                // marks.
                QStringList marks;
                for (const QString& id : *allowedIds) {
                    marks << QStringLiteral("?");
                    params << id;
                }
                sql += QStringLiteral(" AND id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            }
            sql += QStringLiteral(" ORDER BY name");
            const Rows rows = co_await m_db->getAll(sql, params);
            // An empty local result is not taken as final; like a local error, it falls through to
            // the backend.
            if (!rows.isEmpty()) {
                QList<Warehouse> out;
                for (const Row& row : rows) out << warehouseFromRow(row);
                co_return out;
            }
        } catch (const std::exception& e) {
            qCWarning(lcAuth).noquote() << "PowerSync local DB error: " << e.what();
        }
    }
    try {
        PostgrestQuery q =
            m_client->from(QStringLiteral("warehouses")).select().eq("organization_id", companyId);
        if (restricted) {
            QVariantList ids;
            for (const QString& id : *allowedIds) ids << id;
            q.in(QStringLiteral("id"), ids);
        }
        q.order(QStringLiteral("name"), false, false);
        const QJsonArray rows = co_await q.fetchAll();
        QList<Warehouse> out;
        for (const QJsonValue row : rows) out << warehouseFromRow(row.toObject().toVariantMap());
        co_return out;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error fetching warehouses: " << e.what();
    }
    // An empty list can mean either no warehouses or a failed read.
    co_return QList<Warehouse>{};
}

// Asks for the written row back, so the value is the role as stored, not an echo of the argument.
QCoro::Task<RoleWrite<Role>> AuthRepository::upsertRole(Role role) {
    RoleWrite<Role> answer;
    try {
        const QJsonValue row = co_await m_client->from(QStringLiteral("roles"))
                                   .upsert(role.toJson())
                                   .select()
                                   .single()
                                   .execute();
        answer.value = Role::fromJson(row.toObject());
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error upserting role: " << e.what();
        answer.error = errorText(e);
    }
    co_return answer;
}

// A true value means that the request did not fail; the number of removed rows is not checked.
// RoleWrite converts to bool by the presence of a value, so a failure has to leave `value` empty
// rather than store false.
QCoro::Task<RoleWrite<bool>> AuthRepository::deleteRole(QString roleId) {
    RoleWrite<bool> answer;
    try {
        co_await m_client->from(QStringLiteral("roles")).remove().eq("id", roleId).execute();
        answer.value = true;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error deleting role: " << e.what();
        answer.error = errorText(e);
    }
    co_return answer;
}

QCoro::Task<RoleWrite<bool>> AuthRepository::setRolePin(QString roleId, QString pin) {
    RoleWrite<bool> answer;
    try {
        QJsonObject args;
        args.insert(QStringLiteral("p_role_id"), roleId);
        args.insert(QStringLiteral("p_pin"), pin);
        // The function's answer is ignored; success is the absence of an exception.
        co_await m_client->rpc(QStringLiteral("set_role_pin"), args).execute();
        answer.value = true;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error setting role PIN: " << e.what();
        answer.error = errorText(e);
    }
    co_return answer;
}

// Callers must test for a value before reading it: a free login gives an optional holding false,
// which itself converts to true. A failed request or a non-boolean answer gives none, which does
// not mean free.
QCoro::Task<std::optional<bool>> AuthRepository::isLoginTaken(QString login) {
    try {
        QJsonObject args;
        args.insert(QStringLiteral("p_login"), login);
        const QJsonValue answer = co_await m_client->rpc(QStringLiteral("is_login_taken"), args).execute();
        if (answer.isBool()) co_return answer.toBool();
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Error checking login: " << e.what();
    }
    co_return std::nullopt;
}

// The token lives in the client alone, so the change affects everything that shares this client.
void AuthRepository::setSessionToken(const QString& token) {
    m_client->setSessionToken(token);
}

void AuthRepository::clearSessionToken() {
    m_client->clearSessionToken();
}

}  // namespace velkaro
