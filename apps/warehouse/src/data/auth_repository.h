#pragma once

// Sign-in lookups, the warehouse list and role writes (the warehouse structure is written by
// WarehouseRepository). Credentials are checked by the backend's sign-in
// functions, which answer the session (company, employee, role without its PIN, warehouses) and a
// signed session token; the repository hands that token to the backend client as the bearer.
// Every operation catches its own failures, logs them and returns its empty value.

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "models/company.h"
#include "models/employee.h"
#include "models/role.h"
#include "models/warehouse.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcAuth)

// The 15 permission keys, always in this order.
const QStringList& allPermissionKeys();

// Who signed in: a session records it explicitly, a missing employee never stands for the owner.
enum class SignInMode { Employee, Owner };
QString signInModeToString(SignInMode mode);
std::optional<SignInMode> signInModeFromString(const QString& text);

// What a sign-in (or a renewal) answers.
struct SignInSession {
    SignInMode mode = SignInMode::Employee;
    std::optional<Company> company;    // none when the company row cannot be read
    std::optional<Employee> employee;  // none for the owner
    std::optional<Role> role;          // none for the owner and for an employee without a role
    QList<Warehouse> warehouses;
    QString token;
    qint64 expiresAt = 0;  // seconds since the epoch

    // Decodes the answer of a sign-in function; throws std::exception on a malformed answer.
    static SignInSession fromJson(const QJsonObject& json);
};

// Rejected: the backend said no (one answer for every mismatch); Failed: no usable answer.
struct SignInOutcome {
    enum Status { Signed, Rejected, Failed };
    Status status = Failed;
    std::optional<SignInSession> session;
};

// The answer of a role write: what the backend stored (or just that it did), or its error text, which
// the role editor shows. Tests and callers read it as a bool.
template <class T>
struct RoleWrite {
    std::optional<T> value;
    QString error;

    explicit operator bool() const { return value.has_value(); }
    bool has_value() const { return value.has_value(); }
    const T& operator*() const { return *value; }
    const T* operator->() const { return &*value; }
};

class AuthRepository {
public:
    using UuidGenerator = std::function<QString()>;

    // `db` may be null (no local database yet): warehouse lists then come from the backend.
    AuthRepository(SupabaseClient* client, PowerSyncDb* db, UuidGenerator uuid = {});

    QCoro::Task<SignInOutcome> verifyByNameAndPassword(QString login, QString pin);
    QCoro::Task<SignInOutcome> verifyOwner(QString login, QString password);
    // The current session of the token in use, renewed; Rejected when it is no longer valid.
    QCoro::Task<SignInOutcome> refreshSession();

    QCoro::Task<std::optional<Role>> getRole(QString roleId);
    QCoro::Task<std::optional<Company>> getCompanyById(QString companyId);
    QCoro::Task<QList<Warehouse>> getWarehouses(QString companyId, std::optional<QStringList> allowedIds);
    // Each logs a failure ("Error upserting role: ", ...) and hands its error text back.
    QCoro::Task<RoleWrite<Role>> upsertRole(Role role);
    QCoro::Task<RoleWrite<bool>> deleteRole(QString roleId);
    // Sets the PIN of a role of the signed-in company (an empty PIN removes it).
    QCoro::Task<RoleWrite<bool>> setRolePin(QString roleId, QString pin);
    // Whether any employee of any company already uses this login; none when it cannot be asked.
    QCoro::Task<std::optional<bool>> isLoginTaken(QString login);

    // The bearer of every later request and realtime join; cleared at logout.
    void setSessionToken(const QString& token);
    void clearSessionToken();

    QString newId() const { return m_uuid(); }
    SupabaseClient* client() const { return m_client; }
    PowerSyncDb* localDb() const { return m_db; }

private:
    QCoro::Task<SignInOutcome> callSignIn(QString function, QJsonObject args, QString logPrefix);

    SupabaseClient* m_client;
    PowerSyncDb* m_db;
    UuidGenerator m_uuid;
};

}  // namespace velkaro
