#pragma once

// The sign-in screen of "/login": the owner and employee tabs, their inputs, the sign-in button with
// its busy state, the session's sign-in error and, when the device can verify the user and credentials
// are saved, the biometric re-login. A successful sign-in asks for "/select-warehouse".

#include "app/screen_controller.h"
#include "providers/auth_provider.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>
#include <QObject>
#include <QString>

#include <functional>

namespace velkaro::auth {

class LoginScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ownerTab READ ownerTab NOTIFY changed)
    Q_PROPERTY(bool pinHidden READ pinHidden NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool showBiometric READ showBiometric NOTIFY changed)
    Q_PROPERTY(QString ownerLogin READ ownerLogin WRITE setOwnerLogin NOTIFY changed)
    Q_PROPERTY(QString ownerPassword READ ownerPassword WRITE setOwnerPassword NOTIFY changed)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY changed)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
public:
    static inline const QString kSignedInRoute = QStringLiteral("/select-warehouse");
    static inline const QString kBiometricReason = QStringLiteral("Войдите в Velkaro");
    static inline const QString kBiometricFailed = QStringLiteral("Биометрия недоступна");

    explicit LoginScreenController(QObject* parent = nullptr);
    ~LoginScreenController() override;

    bool ownerTab() const { return m_ownerTab; }
    bool pinHidden() const { return m_pinHidden; }
    bool isLoading() const { return m_isLoading; }
    QString error() const { return m_error; }
    bool biometricsAvailable() const { return m_biometricsAvailable; }
    bool savedCredentialsPresent() const { return m_savedCredentials; }
    bool showBiometric() const { return m_biometricsAvailable && m_savedCredentials; }
    QString ownerLogin() const { return m_ownerLogin; }
    QString ownerPassword() const { return m_ownerPassword; }
    QString login() const { return m_login; }
    QString pin() const { return m_pin; }
    void setOwnerLogin(const QString& v);
    void setOwnerPassword(const QString& v);
    void setLogin(const QString& v);
    void setPin(const QString& v);

    Q_INVOKABLE void selectTab(bool owner);
    Q_INVOKABLE void togglePinHidden();
    // Enter in the owner's login and in the employee's login move on to the next field.
    Q_INVOKABLE void ownerLoginAccepted() { emit focusRequested(QStringLiteral("ownerPassword")); }
    Q_INVOKABLE void loginAccepted() { emit focusRequested(QStringLiteral("pin")); }
    // The sign-in button: the selected tab's sign-in; ignored while one runs.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void submitOwner();
    Q_INVOKABLE void submitEmployee();
    Q_INVOKABLE void biometricLogin();

    // The biometric check of the opened screen; both flags are set when its task is handed back.
    void checkBiometrics();

    void componentComplete() override;

signals:
    void changed();
    void focusRequested(const QString& field);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void setText(QString& member, const QString& value);
    // The start-up log line, on the first frame drawn with the form.
    void reportShownOnFrame();
    void signIn(bool owner);
    void signInWithSavedCredentials();
    void biometricFailed(const QString& reason);
    void onSignedIn();
    void applyAuthState(const AuthState& state);
    AuthNotifier* notifier() const;

    vx::Subscription m_authSubscription;
    bool m_ownerTab = true;
    bool m_pinHidden = true;
    bool m_isLoading = false;
    bool m_biometricsAvailable = false;
    bool m_savedCredentials = false;
    bool m_busy = false;  // a sign-in started here is running
    QString m_error;
    QString m_ownerLogin, m_ownerPassword, m_login, m_pin;
};

}  // namespace velkaro::auth
