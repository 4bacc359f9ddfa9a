/*
 * Keeps the signed-in session: an in-memory AuthState, plus the mode, token and expiry held beside
 * it, mirrored as one JSON text in the secure store. Construction restores a stored session
 * synchronously, then a background task rereads the warehouses and has the backend confirm what
 * was restored. Both sign-in methods end in one completion step, which shares the step that
 * applies a session with the later check. The token must reach the repository and the members
 * before the session is saved, because saving without a token does nothing. Coroutines here test a
 * QPointer after suspending, since the notifier may be destroyed meanwhile.
 */
#include "providers/auth_provider.h"

#include "app/error_hooks.h"
#include "data/warehouse_repository.h"
#include "providers/auth_repository_provider.h"
#include "models/record_json.h"

#include <qcorofuture.h>
#include <QDateTime>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPromise>

#include <stdexcept>

namespace velkaro {

namespace {

// Throws on malformed text and also on valid JSON that is not an object, such as [1]. Both callers
// catch std::exception and carry on without the stored session.
QJsonObject parseObject(const QString& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) throw std::runtime_error(error.errorString().toStdString());
    if (!doc.isObject()) throw std::runtime_error("not a JSON object");
    return doc.object();
}

QByteArray compact(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: wrapped in an array to let the document writer escape it, then unwrapped.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Drops the first and last byte, the array's brackets: the string a"b is written as ["a\"b"]
    // and comes out as "a\"b", quotes and escape included. A null becomes [null] and then null.
    return a.mid(1, a.size() - 2);
}

// A JSON object text whose members keep the given order (QJsonObject would sort them).
QString orderedObject(const QList<QPair<QString, QJsonValue>>& members) {
    // Built by hand as UTF-8: the members (a, 1) and (b, null) give {"a":1,"b":null}. Keys go
    // through compact() too, so they are quoted and escaped like values. Only the top level keeps
    // the given order; nested objects are written by QJsonDocument.
    QByteArray out("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i) out += ',';
        out += compact(members[i].first) + ':' + compact(members[i].second);
    }
    out += '}';
    return QString::fromUtf8(out);
}

bool containsWarehouse(const QList<Warehouse>& list, const QString& id) {
    for (const Warehouse& w : list)
        if (w.id() == id) return true;
    return false;
}

// The selection survives only while the list still has it: with w2 selected, the list w1, w2 keeps
// it and the list w1, w3 gives none. Another warehouse is not picked in its place.
std::optional<QString> keptSelection(const std::optional<QString>& selected, const QList<Warehouse>& list) {
    if (selected && containsWarehouse(list, *selected)) return selected;
    return std::nullopt;
}

// Builds a role in memory that holds the full set of permission keys. The owner role and the
// employee fallback both come from here, so apart from the company and creation time they differ
// only in id and name.
Role syntheticRole(const QString& id, const QString& companyId, const QString& name) {
    Role::Data d;
    d.id = id;
    d.companyId = companyId;
    d.name = name;
    d.permissions = allPermissionKeys();
    d.isSystem = true;
    d.createdAt = QDateTime::currentDateTime();
    return Role(std::move(d));
}

}  // namespace

// ---- AuthState ----

std::optional<Warehouse> AuthState::selectedWarehouse() const {
    // An id that is not in the available list gives none, the same as no selection; the id itself
    // stays in the state.
    if (!selectedWarehouseId) return std::nullopt;
    for (const Warehouse& w : availableWarehouses)
        if (w.id() == *selectedWarehouseId) return w;
    return std::nullopt;
}

// An empty optional in the changes means "leave this field alone", so it cannot empty a field.
// That is what the clear flags are for.
AuthState AuthState::copyWith(Changes c) const {
    AuthState s = *this;
    if (c.currentCompany) s.currentCompany = std::move(c.currentCompany);
    if (c.currentEmployee) s.currentEmployee = std::move(c.currentEmployee);
    if (c.currentRole) s.currentRole = std::move(c.currentRole);
    if (c.selectedWarehouseId) s.selectedWarehouseId = std::move(c.selectedWarehouseId);
    if (c.availableWarehouses) s.availableWarehouses = std::move(*c.availableWarehouses);
    if (c.isLoading) s.isLoading = *c.isLoading;
    if (c.error) s.error = std::move(c.error);
    // The clear flags run after the assignments and so win: a change with both an error text and
    // clearError leaves no error.
    if (c.clearEmployee) s.currentEmployee.reset();
    if (c.clearRole) s.currentRole.reset();
    if (c.clearWarehouse) s.selectedWarehouseId.reset();
    if (c.clearError) s.error.reset();
    return s;
}

Employee ownerEmployee(const QString& companyId) {
    Employee::Data d;
    // The id is derived from the company, so company c1 gives owner-c1 on every start. The push
    // registration at sign-in builds the same id, and the two must stay equal.
    d.id = QStringLiteral("owner-") + companyId;
    d.companyId = companyId;
    d.name = QStringLiteral("Владелец");
    d.isActive = true;
    d.salaryType = SalaryType::monthly;
    d.createdAt = d.updatedAt = QDateTime::currentDateTime();
    return Employee(std::move(d));
}

Role ownerRole(const QString& companyId) {
    return syntheticRole(QStringLiteral("system-owner"), companyId, QStringLiteral("Владелец"));
}

// For an employee who has no role id. An employee whose role id is set but whose role is missing
// is refused by the callers instead of getting this role.
Role employeeFallbackRole(const QString& companyId) {
    return syntheticRole(QStringLiteral("system-employee"), companyId, QStringLiteral("Сотрудник"));
}

// ---- AuthNotifier ----

AuthNotifier::AuthNotifier(std::shared_ptr<AuthRepository> repository, Preferences* preferences,
                           SecureStore* store, SessionHooks hooks)
    : m_repository(std::move(repository)),
      m_preferences(preferences),
      m_store(store),
      m_hooks(std::move(hooks)) {
    m_initPromise->start();
    // A request refused mid-session may mean the backend ended the session: check it.
    if (SupabaseClient* client = m_repository->client())
        m_refusals = client->onSessionRefused([this] { _sessionRefused(); });
    // Migration comes first because restoring reads only the secure store. Both must finish before
    // _init() starts, as it looks at the state at once to learn whether a session was restored.
    _migrateStoredSession();
    _tryRestoreSession();
    spawn(_init());  // runs on by itself; initialized() waits for it
}

QCoro::Task<> AuthNotifier::initialized() {
    if (m_initDone) co_return;
    // The wait uses a copy held in the coroutine's frame, so nothing is read from this object once
    // the coroutine has been suspended.
    QFuture<void> future = m_initFuture;
    co_await future;
}

QCoro::Task<> AuthNotifier::_init() {
    QPointer<QObject> self(this);
    // Taken before the first suspension: only a session that came from the store needs confirming.
    // One signed in while the warehouses load has just been answered by the backend.
    const bool restored = state().isFullyAuthenticated();
    try {
        co_await refreshWarehouses();
    } catch (...) {
        // The restored session stays; the failure goes where start-up failures go.
        reportZoneError(std::current_exception(), captureStackTrace());
    }
    if (self && restored) co_await _revalidate();
    if (!self) co_return;
    // Set before the promise finishes, so a caller resumed by it that asks again returns
    // immediately.
    m_initDone = true;
    m_initPromise->finish();
}

void AuthNotifier::_migrateStoredSession() {
    if (!m_preferences || !m_preferences->containsKey(kStoredSessionKey)) return;
    const std::optional<QString> legacy = m_preferences->getString(kStoredSessionKey);
    // The old copy is removed whatever follows: also when it is empty, cannot be parsed, or loses
    // to a session already in the secure store. The migration therefore runs at most once per
    // stored value.
    m_preferences->remove(kStoredSessionKey);
    if (!legacy || legacy->isEmpty() ||
        (m_store->read(kStoredSessionKey) && !m_store->read(kStoredSessionKey)->isEmpty()))
        return;
    try {
        QJsonObject session = parseObject(*legacy);
        // The role's PIN never reaches the protected store either.
        if (QJsonValue role = session.value(QStringLiteral("role")); role.isObject()) {
            QJsonObject r = role.toObject();
            r.remove(QStringLiteral("pin_code"));
            session.insert(QStringLiteral("role"), r);
        }
        m_store->write(kStoredSessionKey,
                       QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Failed to restore cached session: " << e.what();
    }
}

// Returns false for a missing, expired or unreadable session and leaves the state as it was.
// Damaged content is logged, not thrown, so construction goes on and the user signs in again.
bool AuthNotifier::_tryRestoreSession() {
    const std::optional<QString> text = m_store->read(kStoredSessionKey);
    if (!text || text->isEmpty()) return false;
    try {
        const QJsonObject json = parseObject(*text);
        const QJsonValue company = json.value(QStringLiteral("company"));
        if (!company.isObject()) return false;
        const auto mode = signInModeFromString(json.value(QStringLiteral("mode")).toString());
        if (!mode) throw std::runtime_error("no sign-in mode");
        const QString token = json.value(QStringLiteral("token")).toString();
        const qint64 expiresAt = qint64(json.value(QStringLiteral("expiresAt")).toDouble());
        // Expiry is in seconds since the epoch and the boundary counts as expired: with expiresAt
        // 1000, the session is accepted at 999 and refused at 1000.
        if (token.isEmpty() || expiresAt <= QDateTime::currentSecsSinceEpoch()) {
            qCInfo(lcAuth) << "the stored session has expired; signing in again";
            return false;
        }

        const Company c = Company::fromJson(company.toObject());
        std::optional<Employee> employee;
        std::optional<Role> role;
        // The owner's employee and role are not stored (_saveSession writes null for both), so
        // they are rebuilt from the company id.
        if (*mode == SignInMode::Owner) {
            employee = ownerEmployee(c.id());
            role = ownerRole(c.id());
        } else {
            const QJsonValue e = json.value(QStringLiteral("employee"));
            if (!e.isObject()) throw std::runtime_error("employee session without an employee");
            employee = Employee::fromJson(e.toObject());
            // Three cases: a stored role is used; no role and no role id gives the fallback role;
            // a role id without its role rejects the session, so that the employee does not end up
            // with the fallback's permissions.
            if (const QJsonValue r = json.value(QStringLiteral("role")); r.isObject())
                role = Role::fromJson(r.toObject());
            else if (!employee->roleId())
                role = employeeFallbackRole(c.id());
            else
                throw std::runtime_error("employee session without its role");
        }
        QList<Warehouse> warehouses;
        for (const QJsonValue w : json.value(QStringLiteral("warehouses")).toArray())
            warehouses << Warehouse::fromJson(w.toObject());
        std::optional<QString> selected;
        if (const QJsonValue id = json.value(QStringLiteral("warehouseId")); id.isString())
            selected = keptSelection(id.toString(), warehouses);

        // Parsing is over at this point. Anything that throws does so above, before a member, the
        // repository's token or the state has changed.
        AuthState s;
        s.currentCompany = c;
        s.currentEmployee = employee;
        s.currentRole = role;
        s.selectedWarehouseId = selected;
        s.availableWarehouses = warehouses;
        m_mode = mode;
        m_token = token;
        m_tokenExpiresAt = expiresAt;
        // The repository gets the token before the state is published, so whatever reacts to the
        // new state already works with it.
        m_repository->setSessionToken(token);
        setState(std::move(s));
        if (m_hooks.reRegisterPush) m_hooks.reRegisterPush(employee->id());
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "Failed to restore cached session: " << e.what();
        return false;
    }
}

// Writes the current state and token as one text, replacing the earlier one. It does nothing
// without a complete sign-in, so a late call after a logout cannot bring the removed session back.
void AuthNotifier::_saveSession() {
    const AuthState& s = state();
    if (!s.currentCompany || !s.isFullyAuthenticated() || !m_mode || m_token.isEmpty()) return;
    const bool owner = *m_mode == SignInMode::Owner;
    QJsonArray warehouses;
    for (const Warehouse& w : s.availableWarehouses) warehouses.append(w.toJson());
    QJsonValue role;
    if (!owner && s.currentRole) {
        QJsonObject r = s.currentRole->toJson();
        // The PIN is stripped before the role is written, as the migration also does; a restored
        // role therefore has no PIN.
        r.remove(QStringLiteral("pin_code"));
        role = r;
    }
    // The keys must match those read by _tryRestoreSession(), which requires company, mode, token
    // and expiresAt; savedAt is written but not read there. The expiry goes through a double,
    // which is exact for whole seconds up to 2^53.
    const QString text = orderedObject({
        {QStringLiteral("company"), s.currentCompany->toJson()},
        {QStringLiteral("employee"), owner ? QJsonValue() : QJsonValue(s.currentEmployee->toJson())},
        {QStringLiteral("role"), role},
        {QStringLiteral("warehouses"), warehouses},
        {QStringLiteral("warehouseId"), json::value(s.selectedWarehouseId)},
        {QStringLiteral("savedAt"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
        {QStringLiteral("mode"), signInModeToString(*m_mode)},
        {QStringLiteral("token"), m_token},
        {QStringLiteral("expiresAt"), double(m_tokenExpiresAt)},
    });
    m_store->write(kStoredSessionKey, text);
}

QCoro::Task<> AuthNotifier::refreshWarehouses() {
    // A copy, not a reference: the query below suspends, and the state may be replaced before it
    // resumes.
    const AuthState before = state();
    if (!before.currentCompany) co_return;
    std::optional<QStringList> allowed;
    if (before.currentEmployee) allowed = before.currentEmployee->allowedWarehouses();
    QPointer<QObject> self(this);
    // The warehouse list of the local database; without one there is nothing to refresh from.
    PowerSyncDb* db = m_repository->localDb();
    if (!db) co_return;
    QString sql = QStringLiteral("SELECT * FROM warehouses WHERE organization_id = ?");
    QVariantList params{before.currentCompany->id()};
    // No list and an empty list both mean that the employee is not limited to certain warehouses,
    // so no id condition is added.
    if (allowed && !allowed->isEmpty()) {
        QStringList marks;
        for (const QString& id : *allowed) {
            marks << QStringLiteral("?");
            params << id;
        }
        // One placeholder per id, with the parameters in the same order: for ids a and b the
        // condition is AND id IN (?, ?) and the parameters are company, a, b.
        sql += QStringLiteral(" AND id IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY name");
    const Rows rows = co_await db->getAll(sql, params);
    if (!self) co_return;
    QList<Warehouse> list;
    for (const Row& row : rows) list << warehouseFromRow(row);
    // Read again after the query, so a selection or sign-in made during the wait is built upon and
    // not overwritten by the earlier copy.
    const AuthState now = state();
    if (list.isEmpty() && !now.availableWarehouses.isEmpty()) {
        // The local copy is not filled yet (a new database, seeding still running): the list the
        // session holds is the better one, and so is its selection.
        qCInfo(lcAuth) << "no local warehouses yet; the session's list stays";
        co_return;
    }
    AuthState next = now.copyWith({.availableWarehouses = list});
    // Assigned directly because copyWith() would take an empty result as "no change" and keep a
    // warehouse that has left the list.
    next.selectedWarehouseId = keptSelection(now.selectedWarehouseId, list);
    setState(std::move(next));
    _saveSession();
}

// Accepts only an id in the session's list and otherwise changes nothing. The choice is saved so
// that it comes back on the next start.
void AuthNotifier::selectWarehouse(const QString& warehouseId) {
    if (!containsWarehouse(state().availableWarehouses, warehouseId)) {
        qCWarning(lcAuth) << "ignored the choice of a warehouse outside the session's list";
        return;
    }
    setState(state().copyWith({.selectedWarehouseId = warehouseId}));
    _saveSession();
}

// Like selectWarehouse(), but for an id that the session may not know yet: the list is reread once
// before giving up. Returns true only when the warehouse has been selected.
QCoro::Task<bool> AuthNotifier::selectListedWarehouse(QString warehouseId) {
    if (!containsWarehouse(state().availableWarehouses, warehouseId)) {
        // Listed from the local database but not in the session's list: it came after the list was
        // read (another till created it, seeding brought it).
        QPointer<QObject> self(this);
        try {
            co_await refreshWarehouses();
        } catch (const std::exception& e) {
            if (self) qCWarning(lcAuth).noquote() << "Failed to refresh warehouses: " << e.what();
        }
        // Decides by the list alone, which covers both a failed refresh and one that did not bring
        // the warehouse, for example because the employee may not enter it.
        if (!self || !containsWarehouse(state().availableWarehouses, warehouseId)) co_return false;
    }
    selectWarehouse(warehouseId);
    co_return true;
}

// Drops the stored session and the token but leaves the state to the caller. The saved biometric
// credentials stay, so loginWithSavedCredentials() still works after a logout. The emptied token
// also stops _saveSession() and _sessionRefused().
void AuthNotifier::_forgetSession() {
    m_store->remove(kStoredSessionKey);
    m_repository->clearSessionToken();
    m_mode.reset();
    m_token.clear();
    m_tokenExpiresAt = 0;
}

QCoro::Task<> AuthNotifier::logoutEmployee() {
    _forgetSession();
    // The company stays in the state; only the employee, role, selection, warehouses and error go.
    // The hook below runs after this, when the state already shows nobody signed in.
    setState(state().copyWith({.availableWarehouses = QList<Warehouse>{},
                               .clearEmployee = true,
                               .clearRole = true,
                               .clearWarehouse = true,
                               .clearError = true}));
    if (m_hooks.sessionEnded) m_hooks.sessionEnded();
    co_return;
}

// Changes the session's copy and its stored text only. The next successful refreshWarehouses()
// replaces it with what the local table holds.
void AuthNotifier::updateWarehouseAddress(const QString& warehouseId, const QString& address, double latitude,
                                          double longitude) {
    QList<Warehouse> list = state().availableWarehouses;
    for (Warehouse& w : list)
        if (w.id() == warehouseId)
            w = w.copyWith({.address = address, .latitude = latitude, .longitude = longitude});
    setState(state().copyWith({.availableWarehouses = list}));
    _saveSession();
}

void AuthNotifier::clearError() {
    setState(state().copyWith({.clearError = true}));
}

// Asks the backend to renew the session, with three outcomes: no answer keeps it, an answer for
// the same session replaces its data and token, and anything else signs out.
QCoro::Task<> AuthNotifier::_revalidate() {
    QPointer<QObject> self(this);
    // The renewal's own refusal is its answer, not a reason for another check.
    m_revalidating = true;
    const SignInOutcome outcome = co_await m_repository->refreshSession();
    if (!self) co_return;
    m_revalidating = false;
    // Failed means no verdict, so working offline does not sign anyone out.
    if (outcome.status == SignInOutcome::Failed) {
        qCInfo(lcAuth) << "the session could not be checked (offline); the stored session stands";
        co_return;
    }
    const AuthState& s = state();
    // The same session means equal mode and company, and for an employee the same employee id. The
    // owner's id is not compared because it is derived from the company. This also catches a
    // sign-in as somebody else during the wait.
    const bool sameSession =
        outcome.status == SignInOutcome::Signed && outcome.session->company &&
        m_mode == outcome.session->mode && s.currentCompany &&
        outcome.session->company->id() == s.currentCompany->id() &&
        (outcome.session->mode == SignInMode::Owner ||
         (s.currentEmployee && outcome.session->employee->id() == s.currentEmployee->id()));
    if (!sameSession) {
        qCInfo(lcAuth) << "the stored session is no longer valid; signing out";
        co_await _endSession();
        co_return;
    }
    const SignInSession& session = *outcome.session;
    // A role id whose role did not come with the answer ends the session; applying it would hand
    // the employee the fallback role.
    if (session.mode == SignInMode::Employee && session.employee->roleId() && !session.role) {
        co_await _endSession();
        co_return;
    }
    _applySession(session, session.warehouses);
    _saveSession();
}

QCoro::Task<> AuthNotifier::_endSession() {
    QPointer<QObject> self(this);
    co_await logoutEmployee();
    // The message is set after the logout because the logout clears the error. In the other order
    // the user would be signed out without a reason shown.
    if (self) setState(state().copyWith({.error = kSessionEnded}));
}

// Called by the client when a request is refused. Without a complete sign-in there is nothing to
// check, so refusals during sign-in or after a logout are ignored.
void AuthNotifier::_sessionRefused() {
    // One check at a time.
    if (m_revalidating || m_token.isEmpty() || !state().isFullyAuthenticated()) return;
    m_tasks.run(_revalidateAfterRefusal());
}

QCoro::Task<> AuthNotifier::_revalidateAfterRefusal() {
    qCInfo(lcAuth) << "a request was refused as unauthorized; checking the session";
    co_await _revalidate();
}

// Makes an answered session the current one, for both a new sign-in and a renewal. The session
// must have a company, and in employee mode an employee; callers check beforehand that a role id
// comes with its role, so the fallback covers only employees without one.
void AuthNotifier::_applySession(const SignInSession& session, const QList<Warehouse>& warehouses) {
    const QString companyId = session.company->id();
    const bool owner = session.mode == SignInMode::Owner;
    AuthState next = state().copyWith({
        .currentCompany = *session.company,
        .currentEmployee = owner ? ownerEmployee(companyId) : *session.employee,
        .currentRole = owner ? ownerRole(companyId) : session.role.value_or(employeeFallbackRole(companyId)),
        .availableWarehouses = warehouses,
        .isLoading = false,
    });
    // The earlier selection is kept when the new list still has it, so a renewal does not throw
    // the user out of the warehouse they work in.
    next.selectedWarehouseId = keptSelection(next.selectedWarehouseId, warehouses);
    m_mode = session.mode;
    m_token = session.token;
    m_tokenExpiresAt = session.expiresAt;
    m_repository->setSessionToken(session.token);
    setState(std::move(next));
}

QCoro::Task<bool> AuthNotifier::loginByNameAndPassword(QString login, QString pin) {
    // Shows the loading state and removes the last error before the request. _completeSignIn()
    // ends the loading on success through _applySession() and on failure through its fail helper.
    setState(state().copyWith({.isLoading = true, .clearError = true}));
    QPointer<QObject> self(this);
    SignInOutcome outcome = co_await m_repository->verifyByNameAndPassword(login, pin);
    if (!self) co_return false;
    co_return co_await _completeSignIn(std::move(outcome), login, pin);
}

QCoro::Task<bool> AuthNotifier::loginCompany(QString login, QString password) {
    setState(state().copyWith({.isLoading = true, .clearError = true}));
    QPointer<QObject> self(this);
    SignInOutcome outcome = co_await m_repository->verifyOwner(login, password);
    if (!self) co_return false;
    co_return co_await _completeSignIn(std::move(outcome), login, password);
}

QCoro::Task<bool> AuthNotifier::_completeSignIn(SignInOutcome outcome, QString login, QString secret) {
    QPointer<QObject> self(this);
    auto fail = [this](const QString& message) {
        setState(state().copyWith({.isLoading = false, .error = message}));
        return false;
    };
    // Only a clear rejection is reported as wrong credentials; any other outcome without a
    // session, such as an unreachable backend, is shown as a server error.
    if (outcome.status == SignInOutcome::Rejected) co_return fail(kWrongCredentials);
    if (outcome.status != SignInOutcome::Signed) co_return fail(kServerError);
    // Refers into outcome, which the coroutine holds by value, so it stays valid across the wait
    // for the warehouses.
    const SignInSession& session = *outcome.session;
    if (!session.company) co_return fail(kCompanyNotFound);
    // A role that cannot be read is a server failure, not the fallback role.
    if (session.mode == SignInMode::Employee && session.employee->roleId() && !session.role)
        co_return fail(kServerError);
    try {
        const QString companyId = session.company->id();
        // Set ahead of _applySession() because the warehouse request below may go to the backend
        // and needs the new session's token.
        m_repository->setSessionToken(session.token);
        std::optional<QStringList> allowed;
        if (session.mode == SignInMode::Employee) allowed = session.employee->allowedWarehouses();
        // The answer carries the warehouses the session may enter; without any, the local copy or
        // the backend's table is asked (and the list is read again once seeding has filled it).
        QList<Warehouse> warehouses = session.warehouses;
        if (warehouses.isEmpty()) warehouses = co_await m_repository->getWarehouses(companyId, allowed);
        if (!self) co_return false;
        // Order matters: _applySession() sets the mode, token and state that _saveSession() checks
        // and writes. The hooks come last, when the session is in place.
        _applySession(session, warehouses);
        _saveSession();
        _saveBiometricCredentials(session.mode, login, secret);
        const QString userId =
            session.mode == SignInMode::Owner ? QStringLiteral("owner-") + companyId : session.employee->id();
        if (m_hooks.reRegisterPush) m_hooks.reRegisterPush(userId);
        if (m_hooks.seedLocalDb) m_hooks.seedLocalDb(companyId);
        co_return true;
    } catch (const std::exception& e) {
        if (!self) co_return false;
        qCWarning(lcAuth).noquote() << "Sign-in failed: " << e.what();
        co_return fail(kServerError);
    }
}

// The mode is stored with the credentials and tells which pair to use later: login and password
// for the owner, login and PIN for an employee. The pairs have separate keys, so saving one does
// not overwrite the other.
void AuthNotifier::_saveBiometricCredentials(SignInMode mode, const QString& login, const QString& secret) {
    m_store->write(kBioModeKey, signInModeToString(mode));
    if (mode == SignInMode::Owner) {
        m_store->write(kBioOwnerLoginKey, login);
        m_store->write(kBioOwnerPasswordKey, secret);
    } else {
        m_store->write(kBioLoginKey, login);
        m_store->write(kBioPinKey, secret);
    }
}

// True only when both values of the pair named by the stored mode are present and non-empty; a
// filled pair of the other mode does not count.
bool AuthNotifier::hasBiometricCredentials() const {
    const auto filled = [this](const char* key) {
        const auto v = m_store->read(key);
        return v && !v->isEmpty();
    };
    const auto mode = signInModeFromString(m_store->read(kBioModeKey).value_or(QString()));
    if (mode == SignInMode::Owner) return filled(kBioOwnerLoginKey) && filled(kBioOwnerPasswordKey);
    if (mode == SignInMode::Employee) return filled(kBioLoginKey) && filled(kBioPinKey);
    return false;
}

QCoro::Task<bool> AuthNotifier::loginWithSavedCredentials() {
    // This check is what allows the stored values to be dereferenced below. The sign-in then takes
    // the normal path, so credentials changed on the backend are rejected there.
    if (!hasBiometricCredentials()) co_return false;
    const auto mode = signInModeFromString(m_store->read(kBioModeKey).value_or(QString()));
    if (mode == SignInMode::Owner)
        co_return co_await loginCompany(*m_store->read(kBioOwnerLoginKey),
                                        *m_store->read(kBioOwnerPasswordKey));
    co_return co_await loginByNameAndPassword(*m_store->read(kBioLoginKey), *m_store->read(kBioPinKey));
}

// ---- providers ----

const vx::NotifierProvider<AuthNotifier> authProvider{
    "authProvider", [](vx::Ref& ref) {
        // The secure store must not be null, as the constructor reads the session from it. The
        // preferences may be null, in which case the migration is skipped.
        return std::make_unique<AuthNotifier>(ref.watch(authRepositoryProvider),
                                              ref.watch(sharedPreferencesProvider),
                                              ref.read(secureStoreProvider), ref.read(sessionHooksProvider));
    }};

const vx::Provider<std::optional<Company>> currentCompanyProvider{
    "currentCompany", [](vx::Ref& ref) { return ref.watch(authProvider).currentCompany; }};

// Gives the raw id. Use AuthState::selectedWarehouse() where the warehouse itself is needed, as
// that also checks that the id is in the list.
const vx::Provider<std::optional<QString>> selectedWarehouseIdProvider{
    "selectedWarehouseId", [](vx::Ref& ref) { return ref.watch(authProvider).selectedWarehouseId; }};

}  // namespace velkaro
