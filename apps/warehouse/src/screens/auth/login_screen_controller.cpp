#include "screens/auth/login_screen_controller.h"

#include "services/biometrics/biometric_service.h"
#include "utils/snack_bar.h"

#include <QPointer>
#include <QTimer>

namespace velkaro::auth {

LoginScreenController::LoginScreenController(QObject* parent) : ScreenController(parent) {}

LoginScreenController::~LoginScreenController() = default;

void LoginScreenController::attached(vx::ProviderContainer* container) {
    m_authSubscription = {};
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

void LoginScreenController::componentComplete() {
    ScreenController::componentComplete();
    // After the first frame: the owner's input takes the keyboard focus and the device is asked once.
    QTimer::singleShot(0, this, [this] {
        emit focusRequested(QStringLiteral("ownerLogin"));
        if (m_container) tasks().run(checkBiometrics());
    });
}

void LoginScreenController::setText(QString& member, const QString& value) {
    if (member == value) return;
    member = value;
    emit changed();
}

void LoginScreenController::setOwnerLogin(const QString& v) {
    setText(m_ownerLogin, v);
}
void LoginScreenController::setOwnerPassword(const QString& v) {
    setText(m_ownerPassword, v);
}
void LoginScreenController::setLogin(const QString& v) {
    setText(m_login, v);
}
void LoginScreenController::setPin(const QString& v) {
    setText(m_pin, v);
}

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
        showErrorSnackBar(m_container, kBiometricFailed);
    }
}

void LoginScreenController::onSignedIn() {
    if (const SessionHooks hooks = m_container->read(sessionHooksProvider); hooks.reRegisterPush)
        hooks.reRegisterPush(std::nullopt);
    navigate(kSignedInRoute);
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
