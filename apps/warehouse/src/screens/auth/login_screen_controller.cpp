#include "screens/auth/login_screen_controller.h"

#include "app/app_scope.h"
#include "services/biometrics/biometric_service.h"
#include "utils/snack_bar.h"

#include <QPointer>
#include <QTimer>

namespace velkaro::auth {

LoginScreenController::LoginScreenController(QObject* parent) : QObject(parent) {}

LoginScreenController::~LoginScreenController() = default;

void LoginScreenController::componentComplete() {
    if (m_container) return;
    if (vx::ProviderContainer* scope = rootContainer()) {
        attach(scope);
    } else {
        previewFromEnvironment();
    }
    // After the first frame: the owner's input takes the keyboard focus and the device is asked once.
    QPointer<LoginScreenController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        emit self->focusRequested(QStringLiteral("ownerLogin"));
        if (self->m_container) self->checkBiometrics();
    });
}

void LoginScreenController::attach(vx::ProviderContainer* container) {
    m_container = container;
    m_authSubscription = {};
    if (!container) return;
    try {
        m_authSubscription = container->listen(
            authProvider, [this](const AuthState& s) { applyAuthState(s); }, true);
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "The sign-in screen has no session: " << e.what();
        m_container = nullptr;
    }
}

AuthNotifier* LoginScreenController::notifier() const {
    return m_container ? m_container->notifier(authProvider) : nullptr;
}

void LoginScreenController::applyAuthState(const AuthState& s) {
    const QString error = s.error.value_or(QString());
    if (s.isLoading == m_isLoading && error == m_error) return;
    m_isLoading = s.isLoading;
    m_error = error;
    emit changed();
}

void LoginScreenController::previewFromEnvironment() {
    m_ownerTab = qEnvironmentVariable("VELKARO_LOGIN_MODE") != QLatin1String("employee");
    m_error = qEnvironmentVariable("VELKARO_LOGIN_ERROR");
    m_isLoading = qEnvironmentVariable("VELKARO_LOGIN_LOADING") == QLatin1String("1");
    m_biometricsAvailable = m_savedCredentials =
        qEnvironmentVariable("VELKARO_LOGIN_BIOMETRIC") == QLatin1String("1");
    emit changed();
}

#define VELKARO_SETTER(name, member)                     \
    void LoginScreenController::name(const QString& v) { \
        if (member == v) return;                         \
        member = v;                                      \
        emit changed();                                  \
    }
VELKARO_SETTER(setOwnerLogin, m_ownerLogin)
VELKARO_SETTER(setOwnerPassword, m_ownerPassword)
VELKARO_SETTER(setLogin, m_login)
VELKARO_SETTER(setPin, m_pin)
#undef VELKARO_SETTER

void LoginScreenController::selectTab(bool owner) {
    // The error box stays; both forms keep their texts.
    if (m_ownerTab == owner) return;
    m_ownerTab = owner;
    emit changed();
}

void LoginScreenController::togglePinHidden() {
    m_pinHidden = !m_pinHidden;
    emit changed();
}

void LoginScreenController::submit() {
    m_ownerTab ? submitOwner() : submitEmployee();
}

void LoginScreenController::submitOwner() {
    if (m_isLoading || m_busy || !m_container) return;
    if (m_ownerLogin.trimmed().isEmpty() || m_ownerPassword.isEmpty()) return;
    m_action = signIn(true);
}

void LoginScreenController::submitEmployee() {
    if (m_isLoading || m_busy || !m_container) return;
    if (m_login.trimmed().isEmpty() || m_pin.trimmed().isEmpty()) return;
    m_action = signIn(false);
}

void LoginScreenController::biometricLogin() {
    if (m_isLoading || m_busy || !m_container || !showBiometric()) return;
    m_action = signInWithBiometrics();
}

QCoro::Task<> LoginScreenController::lastAction() {
    if (m_action) co_await *std::exchange(m_action, std::nullopt);
}

QCoro::Task<> LoginScreenController::signIn(bool owner) {
    QPointer<LoginScreenController> self(this);
    AuthNotifier* n = notifier();
    m_busy = true;
    n->clearError();
    const bool ok = owner ? co_await n->loginCompany(m_ownerLogin.trimmed(), m_ownerPassword)
                          : co_await n->loginByNameAndPassword(m_login.trimmed(), m_pin.trimmed());
    if (!self) co_return;
    m_busy = false;
    if (ok) onSignedIn();
}

QCoro::Task<> LoginScreenController::signInWithBiometrics() {
    QPointer<LoginScreenController> self(this);
    m_busy = true;
    try {
        const auto service = m_container->read(biometricServiceProvider);
        const bool verified = co_await service->authenticate(kBiometricReason, BiometricOptions{});
        if (!self) co_return;
        if (!verified) {
            m_busy = false;
            co_return;
        }
        AuthNotifier* n = notifier();
        n->clearError();
        const bool ok = co_await n->loginWithSavedCredentials();
        if (!self) co_return;
        m_busy = false;
        if (ok) onSignedIn();
    } catch (const std::exception& e) {
        if (!self) co_return;
        m_busy = false;
        qCWarning(lcAuth).noquote() << "Biometric sign-in failed: " << e.what();
        showErrorSnackBar(kBiometricFailed);
    }
}

void LoginScreenController::onSignedIn() {
    if (const SessionHooks hooks = m_container->read(sessionHooksProvider); hooks.reRegisterPush)
        hooks.reRegisterPush(std::nullopt);
    if (m_navigate) m_navigate(kSignedInRoute);
    emit navigationRequested(kSignedInRoute);
}

QCoro::Task<> LoginScreenController::checkBiometrics() {
    QPointer<LoginScreenController> self(this);
    bool available = false;
    bool saved = false;
    try {
        const auto service = m_container->read(biometricServiceProvider);
        available = co_await service->canCheckBiometrics();
        if (!self) co_return;
        if (!available) available = co_await service->isDeviceSupported();
        if (!self) co_return;
        saved = notifier()->hasBiometricCredentials();
    } catch (const std::exception& e) {
        if (!self) co_return;
        qCInfo(lcAuth).noquote() << "No user verification on this device: " << e.what();
        available = saved = false;
    }
    m_biometricsAvailable = available;
    m_savedCredentials = saved;
    emit changed();
}

}  // namespace velkaro::auth
