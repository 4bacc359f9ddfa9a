/*
 * Feeds the sign-in form from three sources: the session state, the texts typed into two forms,
 * and the device's answers about user verification. Typed sign-ins go through signIn(), the
 * biometric one through verifyUser() and then signInWithSavedCredentials(), and both routes meet
 * in onSignedIn(). Waiting work is handed to the screen's task runner, whose callbacks write the
 * outcome back into the members. m_busy goes up before a sign-in task starts and holds off a
 * second one, while m_isLoading only mirrors the session. Signing in needs the container that
 * attached() works with.
 */
#include "screens/auth/login_screen_controller.h"

#include "services/biometrics/biometric_service.h"
#include "utils/snack_bar.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <stdexcept>

namespace velkaro::auth {

namespace {

// Off unless asked for: the start-up benchmark stops when the form is up.
Q_LOGGING_CATEGORY(lcLoginForm, "velkaro.auth.form", QtWarningMsg)

// The device's answers, handed to the screen's runner; an error is a failure with its text.
struct Checked {
    // Means something only while failure is empty; checked() leaves it false when the task threw.
    bool value = false;
    std::optional<QString> failure;
};

// The co_await stands inside the try, so a std::exception from the task becomes a value the
// runner's callback can branch on.
QCoro::Task<Checked> checked(QCoro::Task<bool> task) {
    try {
        co_return Checked{co_await task, std::nullopt};
    } catch (const std::exception& e) {
        co_return Checked{false, QString::fromUtf8(e.what())};
    }
}

// The coroutine holds its own shared_ptr, which keeps the service alive until the device has
// answered.
QCoro::Task<Checked> verifyUser(std::shared_ptr<BiometricService> service) {
    co_return co_await checked(service->authenticate(LoginScreenController::kBiometricReason, BiometricOptions{}));
}

// A false from canCheckBiometrics() is not final: isDeviceSupported() is asked next and its answer
// replaces the first, so false then true ends as true. A failure of the first question is returned
// at once.
QCoro::Task<Checked> userVerification(std::shared_ptr<BiometricService> service) {
    Checked out = co_await checked(service->canCheckBiometrics());
    if (!out.failure && !out.value) out = co_await checked(service->isDeviceSupported());
    co_return out;
}

}  // namespace

LoginScreenController::LoginScreenController(QObject* parent) : ScreenController(parent) {}

LoginScreenController::~LoginScreenController() = default;

// The old subscription is let go first, so a listen() that throws leaves none behind in the
// member.
void LoginScreenController::attached(vx::ProviderContainer* container) {
    m_authSubscription = {};
    try {
        m_authSubscription = container->listen(
            authProvider, [this](const AuthState& s) { applyAuthState(s); }, true);
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "The sign-in screen has no session: " << e.what();
        // The submits, the biometric sign-in and the start-up check all test this pointer, so the
        // form can be shown without a session and simply does not sign in.
        m_container = nullptr;
    }
}

// Null without a container. The sign-in methods use the result directly, so m_container has to be
// tested before they are reached.
AuthNotifier* LoginScreenController::notifier() const {
    return m_container ? m_container->notifier(authProvider) : nullptr;
}

void LoginScreenController::applyAuthState(const AuthState& s) {
    const QString error = s.error.value_or(QString());
    // No error and an empty error text count as the same, and a state that repeats both values
    // does not wake the bindings.
    if (s.isLoading == m_isLoading && error == m_error) return;
    m_isLoading = s.isLoading;
    m_error = error;
    emit changed();
}

// The timer's body runs from the event loop, and with the controller as its context it does not
// fire once the controller is destroyed.
void LoginScreenController::componentComplete() {
    ScreenController::componentComplete();
    // After the first frame: the owner's input takes the keyboard focus and the device is asked once.
    QTimer::singleShot(0, this, [this] {
        reportShownOnFrame();
        emit focusRequested(QStringLiteral("ownerLogin"));
        if (m_container) checkBiometrics();
    });
}

void LoginScreenController::reportShownOnFrame() {
    // With the category off no connection is made and no extra frame is asked for.
    if (!lcLoginForm().isInfoEnabled()) return;
    // Said with the first frame that has the form in it, not when the form is merely built: the
    // start-up benchmark stops on this line.
    auto* item = qobject_cast<QQuickItem*>(parent());
    // The window is found through the parent, which has to be a QQuickItem already placed in one;
    // otherwise the line is logged at once.
    QQuickWindow* window = item ? item->window() : nullptr;
    if (!window) {
        qCInfo(lcLoginForm) << "sign-in form shown";
        return;
    }
    connect(
        window, &QQuickWindow::frameSwapped, this, [] { qCInfo(lcLoginForm) << "sign-in form shown"; },
        Qt::SingleShotConnection);
    // An idle window may have no frame due, and then frameSwapped would not come; this asks for
    // one after the connection is in place.
    window->update();
}

// Writing back the text already held emits nothing, so a field bound in both directions does not
// loop.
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
    // Only the login is trimmed: a login of three spaces stops here, a password of three spaces is
    // sent as typed.
    if (m_ownerLogin.trimmed().isEmpty() || m_ownerPassword.isEmpty()) return;
    signIn(true);
}

void LoginScreenController::submitEmployee() {
    if (m_isLoading || m_busy || !m_container) return;
    // The PIN is trimmed here and again when sent, so one made of spaces counts as empty.
    if (m_login.trimmed().isEmpty() || m_pin.trimmed().isEmpty()) return;
    signIn(false);
}

// showBiometric() needs both flags set by checkBiometrics(), so a call before that check has
// answered does nothing.
void LoginScreenController::biometricLogin() {
    if (m_isLoading || m_busy || !m_container || !showBiometric()) return;
    // From here each way out has to lower the flag again, or the later sign-ins would be ignored.
    m_busy = true;
    std::shared_ptr<BiometricService> service;
    try {
        service = m_container->read(biometricServiceProvider);
    } catch (const std::exception& e) {
        biometricFailed(QString::fromUtf8(e.what()));
        return;
    }
    // A failure gets the snack bar and a plain false just frees the form. After a true, m_busy
    // stays up into the second step, so no other sign-in can slip in between.
    tasks().run(verifyUser(service), [this](Checked verified) {
        if (verified.failure)
            biometricFailed(*verified.failure);
        else if (!verified.value)
            m_busy = false;
        else
            signInWithSavedCredentials();
    });
}

// The old error is cleared before the new attempt starts. A false result only lowers m_busy; an
// error text set by the session arrives through applyAuthState().
void LoginScreenController::signIn(bool owner) {
    AuthNotifier* n = notifier();
    m_busy = true;
    n->clearError();
    tasks().run(owner ? n->loginCompany(m_ownerLogin.trimmed(), m_ownerPassword)
                      : n->loginByNameAndPassword(m_login.trimmed(), m_pin.trimmed()),
                [this](bool ok) {
                    m_busy = false;
                    if (ok) onSignedIn();
                });
}

// Entered with m_busy still up from biometricLogin(). checked() turns a throw into a failure,
// which biometricFailed() handles, lowering the flag as the ordinary path does.
void LoginScreenController::signInWithSavedCredentials() {
    AuthNotifier* n = notifier();
    n->clearError();
    tasks().run(checked(n->loginWithSavedCredentials()), [this](Checked signedIn) {
        if (signedIn.failure) {
            biometricFailed(*signedIn.failure);
            return;
        }
        m_busy = false;
        if (signedIn.value) onSignedIn();
    });
}

// The reason goes to the log only; the user gets the fixed text.
void LoginScreenController::biometricFailed(const QString& reason) {
    m_busy = false;
    qCWarning(lcAuth).noquote() << "Biometric sign-in failed: " << reason;
    showErrorSnackBar(m_container, kBiometricFailed);
}

void LoginScreenController::onSignedIn() {
    // The hook is optional, and when set it is called before the screen is left.
    if (const SessionHooks hooks = m_container->read(sessionHooksProvider); hooks.reRegisterPush)
        hooks.reRegisterPush(std::nullopt);
    navigate(kSignedInRoute);
}

// Failures here are quiet, unlike those of a sign-in: an info line, and both flags false, which
// makes showBiometric() false.
void LoginScreenController::checkBiometrics() {
    std::shared_ptr<BiometricService> service;
    try {
        service = m_container->read(biometricServiceProvider);
    } catch (const std::exception& e) {
        qCInfo(lcAuth).noquote() << "No user verification on this device: " << e.what();
        m_biometricsAvailable = m_savedCredentials = false;
        emit changed();
        return;
    }
    tasks().run(userVerification(service), [this](Checked available) {
        bool saved = false;
        try {
            // Thrown so that a device failure and a failing hasBiometricCredentials() share one
            // catch, which clears both flags.
            if (available.failure) throw std::runtime_error(available.failure->toStdString());
            saved = notifier()->hasBiometricCredentials();
        } catch (const std::exception& e) {
            qCInfo(lcAuth).noquote() << "No user verification on this device: " << e.what();
            available.value = saved = false;
        }
        // Both flags are written before the single changed(), so showBiometric() is not read with
        // only one of them updated.
        m_biometricsAvailable = available.value;
        m_savedCredentials = saved;
        emit changed();
    });
}

}  // namespace velkaro::auth
