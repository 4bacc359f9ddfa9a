#pragma once

// The session: which company is signed in, which employee works, which role applies, which
// warehouse is selected and which warehouses the employee may enter; its holder AuthNotifier
// (restore at start, sign-in, warehouse selection, logout) and the providers the rest of the
// application reads it through.
//
// The stored copy of the session and the saved sign-in credentials live only in the protected store.
// A stored session carries its sign-in mode and the session token; it is restored at start while the
// token is valid and then renewed online, which also signs out an employee who was deactivated.

#include "app/task_runner.h"
#include "data/auth_repository.h"
#include "data/preferences.h"
#include "data/secure_store.h"
#include "providers/auth_repository_provider.h"
#include "models/company.h"
#include "models/employee.h"
#include "models/role.h"
#include "models/warehouse.h"
#include "providers/preferences_provider.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velkaro {

struct AuthState {
    std::optional<Company> currentCompany;
    std::optional<Employee> currentEmployee;
    std::optional<Role> currentRole;
    std::optional<QString> selectedWarehouseId;
    QList<Warehouse> availableWarehouses;
    bool isLoading = false;
    std::optional<QString> error;

    bool isFullyAuthenticated() const { return currentCompany && currentEmployee; }
    bool hasPermission(const QString& key) const { return currentRole && currentRole->hasPermission(key); }
    std::optional<Warehouse> selectedWarehouse() const;

    // A given value replaces its field; a clear flag empties its field and wins over a value.
    struct Changes {
        std::optional<Company> currentCompany = std::nullopt;
        std::optional<Employee> currentEmployee = std::nullopt;
        std::optional<Role> currentRole = std::nullopt;
        std::optional<QString> selectedWarehouseId = std::nullopt;
        std::optional<QList<Warehouse>> availableWarehouses = std::nullopt;
        std::optional<bool> isLoading = std::nullopt;
        std::optional<QString> error = std::nullopt;
        bool clearEmployee = false;
        bool clearRole = false;
        bool clearWarehouse = false;
        bool clearError = false;
    };
    AuthState copyWith(Changes changes) const;
};

// The owner has no employee row: these stand in for him.
Employee ownerEmployee(const QString& companyId);
Role ownerRole(const QString& companyId);
// The role of an employee who has none.
Role employeeFallbackRole(const QString& companyId);

// What a sign-in sets off elsewhere (the local seeding and the push re-registration) and what a
// sign-out does elsewhere (drop what the session's screens kept). All do nothing until start-up
// overrides this provider with the services.
struct SessionHooks {
    std::function<void(const QString& companyId)> seedLocalDb;
    std::function<void(const std::optional<QString>& customUserId)> reRegisterPush;
    std::function<void()> sessionEnded;
};
inline const vx::Provider<SessionHooks> sessionHooksProvider{"sessionHooks",
                                                             [](vx::Ref&) { return SessionHooks{}; }};

class AuthNotifier : public vx::Notifier<AuthState> {
public:
    static constexpr auto kStoredSessionKey = "velkaro_cached_session";
    static constexpr auto kBioModeKey = "velkaro_bio_mode";
    static constexpr auto kBioLoginKey = "velkaro_bio_login";
    static constexpr auto kBioPinKey = "velkaro_bio_pin";
    static constexpr auto kBioOwnerLoginKey = "velkaro_bio_owner_login";
    static constexpr auto kBioOwnerPasswordKey = "velkaro_bio_owner_password";

    static inline const QString kWrongCredentials = QStringLiteral("Неверный логин или пароль");
    static inline const QString kCompanyNotFound = QStringLiteral("Компания не найдена");
    static inline const QString kServerError = QStringLiteral("Ошибка подключения к серверу");
    // The backend no longer accepts the session (the employee was switched off, the role removed).
    static inline const QString kSessionEnded = QStringLiteral("Сеанс завершён. Войдите снова.");
    // A warehouse offered on screen that the session's list does not hold, even after a refresh.
    static inline const QString kUnknownWarehouse =
        QStringLiteral("Склад недоступен: его нет среди складов, доступных вашему входу");

    // Restores the stored session at once (synchronously), then renews it and refreshes the warehouses.
    AuthNotifier(std::shared_ptr<AuthRepository> repository, Preferences* preferences, SecureStore* store,
                 SessionHooks hooks = {});

    // Reads the session's warehouses again from the local database. An empty result never replaces a
    // list the session holds (a restart before the local copy is filled keeps the stored one).
    QCoro::Task<> refreshWarehouses();
    void selectWarehouse(const QString& warehouseId);
    // Selects a warehouse offered on screen; one the session does not know yet makes the list be
    // read again first. False when it is still unknown (nothing selected).
    QCoro::Task<bool> selectListedWarehouse(QString warehouseId);
    QCoro::Task<> logoutEmployee();
    void updateWarehouseAddress(const QString& warehouseId, const QString& address, double latitude,
                                double longitude);
    void clearError();

    QCoro::Task<bool> loginByNameAndPassword(QString login, QString pin);
    // The owner signs in with his company's login and password.
    QCoro::Task<bool> loginCompany(QString login, QString password);
    QCoro::Task<bool> loginWithSavedCredentials();
    bool hasBiometricCredentials() const;

    // Completes when the start-up work (renewal, warehouse refresh) is done.
    QCoro::Task<> initialized();

private:
    QCoro::Task<> _init();
    bool _tryRestoreSession();
    void _migrateStoredSession();
    void _saveSession();
    void _saveBiometricCredentials(SignInMode mode, const QString& login, const QString& secret);
    // Renews the session online; signs out (with kSessionEnded) when the backend says it is over.
    QCoro::Task<> _revalidate();
    QCoro::Task<> _endSession();
    void _sessionRefused();
    QCoro::Task<> _revalidateAfterRefusal();
    QCoro::Task<bool> _completeSignIn(SignInOutcome outcome, QString login, QString secret);
    void _applySession(const SignInSession& session, const QList<Warehouse>& warehouses);
    void _forgetSession();

    std::shared_ptr<AuthRepository> m_repository;
    Preferences* m_preferences;
    SecureStore* m_store;
    SessionHooks m_hooks;
    std::optional<SignInMode> m_mode;
    QString m_token;
    qint64 m_tokenExpiresAt = 0;
    bool m_initDone = false;
    std::shared_ptr<QPromise<void>> m_initPromise = std::make_shared<QPromise<void>>();
    QFuture<void> m_initFuture = m_initPromise->future();
    bool m_revalidating = false;
    vx::Subscription m_refusals;
    TaskRunner m_tasks;
};

// The session value and its notifier; built with authRepositoryProvider and sharedPreferencesProvider.
extern const vx::NotifierProvider<AuthNotifier> authProvider;
extern const vx::Provider<std::optional<Company>> currentCompanyProvider;
extern const vx::Provider<std::optional<QString>> selectedWarehouseIdProvider;

}  // namespace velkaro
