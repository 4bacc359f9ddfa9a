// The sign-in screen's controller: what it sends and when, the busy state, the tabs, the biometric
// part and where a sign-in leads; and its view: the employee tab's fields, the error box and the
// biometric part in a window, typed into and tapped. The backend here is a transport that answers as
// the sign-in function does (the real one is exercised by tst_auth_backend).

#include "auth_test_support.h"
#include "data/preferences.h"
#include "data/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/auth_repository_provider.h"
#include "screens/auth/login_screen_controller.h"
#include "services/biometrics/biometric_service.h"
#include "support/screen_window.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"
#include "utils/snack_bar.h"

#include <QtQml/qqmlextensionplugin.h>
#include <qcorotimer.h>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QtTest>

// Drives a real LoginScreenController over a real AuthRepository whose HTTP client has its
// transport replaced, so the requests are the ones the program builds. Screen owns the fakes and
// the provider container. Controller cases set the store and flags, call open(), then act on its
// ctl; view cases put a View over the same container and use the controller found in the window.
// Assertions read three records: signIns, prompts and routes. Sign-in runs asynchronously, so a
// case settles the controller before it reads them. The plugin imports link the statically built
// QML modules.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using authtest::await;
using velkaro::auth::LoginScreenController;
using velkaro::test::findItem;
using velkaro::test::shown;
using velkaro::test::tapMiddle;

namespace {

// Verification as the test sets it.
class ScriptedBiometrics : public BiometricService {
public:
    bool available = true;
    // The type has no name, so biometricSignIn passes its values through the data table as int and
    // casts back with decltype.
    enum { Verified, Cancelled, Fails } answer = Verified;
    // Counted before anything can throw, so a failing prompt counts too.
    int prompts = 0;
    QCoro::Task<bool> canCheckBiometrics() override { co_return available; }
    // False throughout, which leaves the available flag alone to decide whether the device can
    // verify.
    QCoro::Task<bool> isDeviceSupported() override { co_return false; }
    // A throw inside the coroutine reaches the caller when it awaits the task. A wrong reason
    // takes the same path as a failed prompt, so the "verified" row would then see no sign-in and
    // fail.
    QCoro::Task<bool> authenticate(QString reason, BiometricOptions) override {
        ++prompts;
        if (reason != LoginScreenController::kBiometricReason) throw std::runtime_error("wrong reason");
        if (answer == Fails) throw std::runtime_error("prompt failed");
        co_return answer == Verified;
    }
};

}  // namespace

// Each case that needs providers builds its own Screen, so saved credentials and recorded calls do
// not carry over to the next one. The snack bar is shared, which is why biometricSignIn hides it
// first.
class TestLoginScreen : public QObject {
    Q_OBJECT

    struct Screen {
        // Member order matters here, since destruction runs backwards: the controller goes before
        // the container, the container before the preferences, store and client it holds plain
        // pointers to, and the preferences before the directory with their file.
        QTemporaryDir dir;
        std::unique_ptr<Preferences> prefs;
        MemorySecureStore store;
        SupabaseClient client{QUrl("http://127.0.0.1:9"), "sb_publishable_test"};
        // Shared with the provider override, so a test can still change the answer or availability
        // after the container is built.
        std::shared_ptr<ScriptedBiometrics> bio = std::make_shared<ScriptedBiometrics>();
        QList<QJsonObject> signIns;  // bodies of the sign-in calls
        // answer() reads this after its delay, not when the request arrives. Settle a running
        // sign-in before changing it, or that sign-in gets the new value.
        bool acceptCredentials = true;
        std::unique_ptr<vx::ProviderContainer> container;
        LoginScreenController ctl;
        QStringList routes;

        // The overrides lend out the addresses of prefs, store and client, and both lambdas
        // capture this, so a Screen has to stay where it was built.
        Screen() {
            prefs = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
            client.setTransport([this](HttpRequest r) -> QCoro::Task<HttpResponse> { return answer(r); });
            container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
                testing::snackBarsOverride(), sharedPreferencesProvider.overrideWithValue(prefs.get()),
                secureStoreProvider.overrideWithValue(&store),
                authRepositoryProvider.overrideWithValue(std::make_shared<AuthRepository>(&client, nullptr)),
                biometricServiceProvider.overrideWithValue(bio)});
            ctl.setNavigator([this](const QString& route) { routes << route; });
        }
        // Credentials and availability must be set before this call, because the biometric check
        // it starts decides what showBiometric() reports. Settling lets that check finish before
        // the test acts.
        void open() {
            ctl.attach(container.get());
            ctl.checkBiometrics();
            QVERIFY(settle(ctl));
        }

        // Takes the request by value so that the coroutine has its own copy: the path is read
        // again after the wait. Paths other than the two sign-in calls get an empty JSON array and
        // are not recorded.
        QCoro::Task<HttpResponse> answer(HttpRequest r) {
            HttpResponse out;
            out.status = 200;
            if (r.url.path().endsWith("/rpc/sign_in_employee") ||
                r.url.path().endsWith("/rpc/sign_in_owner")) {
                // Recorded before the wait and whatever the outcome, so refused sign-ins count as
                // well.
                signIns << QJsonDocument::fromJson(r.body).object();
                // The suspension lets submit() return with the call still pending. Without it
                // there would be no busy state in which to check isLoading() or a second submit.
                co_await QCoro::sleepFor(std::chrono::milliseconds(20));  // a sign-in takes a moment
                // The short suffix is enough, as the condition above has let through only the two
                // sign-in paths.
                const bool owner = r.url.path().endsWith("owner");
                // The role is null for owners too, so the "system-owner" role that ownerSignIn
                // expects does not come from this field. The expiry is an hour ahead, in seconds,
                // so the session is current.
                const QJsonObject session{
                    {"mode", owner ? "owner" : "employee"},
                    {"company", authtest::companyJson()},
                    {"employee", owner ? QJsonValue() : authtest::employeeJson("e-1", QJsonValue())},
                    {"role", QJsonValue()},
                    {"warehouses", QJsonArray{}},
                    {"token", "t.o.k"},
                    {"expires_at", double(QDateTime::currentSecsSinceEpoch() + 3600)}};
                // A refusal is status 200 with a JSON null body, not an HTTP error; the controller
                // then shows the wrong login or password text.
                out.body = acceptCredentials ? QJsonDocument(session).toJson() : "null";
            } else {
                out.body = "[]";
            }
            co_return out;
        }
    };

    // The screen's view in a window over a Screen's providers; its controller is the view's own.
    struct View {
        // Held by reference: declare the Screen before the View, so that it outlives it.
        Screen& screen;
        vx::ProviderContainer& container;
        velkaro::ProviderScope scope{container};
        QQmlEngine engine;
        // Declared after the scope and the engine, so what openInWindow puts here is destroyed
        // before either of them.
        std::unique_ptr<QObject> holder;
        QQuickWindow* window = nullptr;
        LoginScreenController* ctl = nullptr;

        // Leaves window or ctl null when the view fails to load or holds no controller, so tests
        // verify both before going on. Routes go to the Screen's list, where view and controller
        // cases alike look for them.
        explicit View(Screen& s) : screen(s), container(*s.container) {
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            window = velkaro::test::openInWindow(engine, scope, holder, 900, 800,
                                                 "LoginScreen { anchors.fill: parent }");
            if (!window) return;
            ctl = window->findChild<LoginScreenController*>();
            if (ctl) ctl->setNavigator([this](const QString& route) { screen.routes << route; });
        }
        QQuickItem* root() const { return window->contentItem(); }
        // The text input inside the named labelled field.
        QQuickItem* input(const char* field) const {
            // Null both when no such field is in the tree and when its "field" property holds no
            // item.
            QQuickItem* item = findItem(root(), QLatin1String(field));
            return item ? item->property("field").value<QQuickItem*>() : nullptr;
        }
        // The keys go to the window and land in whatever has focus, so wait for focused() before
        // typing.
        void type(const char* text) const {
            for (const char* c = text; *c; ++c) QTest::keyClick(window, *c);
        }
        // False rather than a crash while the field does not exist, so QTRY_VERIFY can poll it
        // during a tab change.
        bool focused(const char* field) const {
            QQuickItem* in = input(field);
            return in && in->hasActiveFocus();
        }
    };

private slots:
    void initTestCase() {
        // Test mode moves the standard paths away from the user's own files. The style has to be
        // chosen before any Qt Quick Controls are loaded.
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    // The controller is never attached here: its initial state must be readable without providers.
    void opensOnOwnerTabWithHiddenPin() {
        LoginScreenController ctl;
        QVERIFY(ctl.ownerTab());
        QVERIFY(ctl.pinHidden());
        QVERIFY(!ctl.showBiometric());
        ctl.togglePinHidden();
        QVERIFY(!ctl.pinHidden());
    }

    // "first" is the login, "second" the PIN or password. Each row blanks one and fills the other,
    // so neither check can hide behind the other.
    void blankInputsSendNothing_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("employee, empty login") << false << ""
                                               << "4821";
        QTest::newRow("employee, blank PIN") << false << "ABCD-1234"
                                             << "   ";
        QTest::newRow("employee, blank login") << false << "  "
                                               << "4821";
        QTest::newRow("owner, empty login") << true << ""
                                            << "secret";
        QTest::newRow("owner, no password") << true << "demo-company"
                                            << "";
    }

    void blankInputsSendNothing() {
        QFETCH(bool, owner);
        QFETCH(QString, first);
        QFETCH(QString, second);
        Screen s;
        s.open();
        s.ctl.selectTab(owner);
        if (owner) {
            s.ctl.setOwnerLogin(first);
            s.ctl.setOwnerPassword(second);
        } else {
            s.ctl.setLogin(first);
            s.ctl.setPin(second);
        }
        s.ctl.submit();
        QVERIFY(settle(s.ctl));
        QVERIFY(s.signIns.isEmpty());
        // Blank input is ignored silently: no request, no error text and no navigation.
        QVERIFY(s.ctl.error().isEmpty());
        QVERIFY(s.routes.isEmpty());
    }

    void employeeSignInTrimsAndLeadsToWarehouseChoice() {
        Screen s;
        s.open();
        s.ctl.selectTab(false);
        s.ctl.setLogin("  ABCD-1234 ");
        s.ctl.setPin(" 4821 ");
        s.ctl.submit();
        // Checked without settling: the busy state must be set by the time submit() returns, as it
        // is what turns away the two calls below.
        QVERIFY(s.ctl.isLoading());
        s.ctl.submit();  // ignored while the first runs
        s.ctl.biometricLogin();
        QVERIFY(settle(s.ctl));
        QCOMPARE(s.signIns.size(), 1);
        QCOMPARE(s.bio->prompts, 0);
        QCOMPARE(s.signIns[0].value("p_login").toString(), "ABCD-1234");
        QCOMPARE(s.signIns[0].value("p_pin").toString(), "4821");
        QVERIFY(!s.ctl.isLoading());
        QCOMPARE(s.routes, QStringList{"/select-warehouse"});
    }

    void ownerSignIn() {
        Screen s;
        s.open();
        // No tab is selected first, as the controller opens on the owner's. The login is trimmed,
        // " demo-company " becoming "demo-company", while the password keeps its spaces.
        s.ctl.setOwnerLogin(" demo-company ");
        s.ctl.setOwnerPassword(" pass word ");  // a password is sent as typed
        s.ctl.submitOwner();
        QVERIFY(settle(s.ctl));
        QCOMPARE(s.signIns.size(), 1);
        QCOMPARE(s.signIns[0].value("p_login").toString(), "demo-company");
        QCOMPARE(s.signIns[0].value("p_password").toString(), " pass word ");
        QCOMPARE(s.routes, QStringList{"/select-warehouse"});
        QCOMPARE(s.container->read(authProvider).currentRole->id(), "system-owner");
    }

    void refusedSignInShowsTheErrorAcrossTabs() {
        Screen s;
        s.open();
        s.acceptCredentials = false;
        s.ctl.selectTab(false);
        s.ctl.setLogin("ABCD-1234");
        s.ctl.setPin("0000");
        // Set while the employee tab is selected: each tab's inputs are kept separately and
        // survive both the refusal and the switch.
        s.ctl.setOwnerLogin("kept");
        s.ctl.submitEmployee();
        QVERIFY(settle(s.ctl));
        QCOMPARE(s.ctl.error(), "Неверный логин или пароль");
        QVERIFY(s.routes.isEmpty());
        s.ctl.selectTab(true);
        QCOMPARE(s.ctl.error(), "Неверный логин или пароль");
        QCOMPARE(s.ctl.login(), "ABCD-1234");
        QCOMPARE(s.ctl.ownerLogin(), "kept");
        // The next attempt clears it first.
        s.acceptCredentials = true;
        s.ctl.selectTab(false);
        s.ctl.submit();
        // Read while the second attempt is still waiting for its answer, so the error is cleared
        // at the start and not by success.
        QVERIFY(s.ctl.error().isEmpty());
        QVERIFY(settle(s.ctl));
    }

    void biometricPart_data() {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("saved");
        QTest::newRow("both") << true << true;
        QTest::newRow("nothing saved") << true << false;
        QTest::newRow("no verification") << false << true;
    }

    void biometricPart() {
        QFETCH(bool, available);
        QFETCH(bool, saved);
        Screen s;
        s.bio->available = available;
        // The mode, login and PIN are written together and before open(), whose check looks for
        // them.
        if (saved) {
            s.store.write(AuthNotifier::kBioModeKey, "employee");
            s.store.write(AuthNotifier::kBioLoginKey, "ABCD-1234");
            s.store.write(AuthNotifier::kBioPinKey, "4821");
        }
        s.open();
        QCOMPARE(s.ctl.showBiometric(), available && saved);
    }

    void biometricSignIn_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("signIns");
        QTest::addColumn<QString>("snack");
        QTest::newRow("verified") << int(ScriptedBiometrics::Verified) << 1 << "";
        QTest::newRow("cancelled") << int(ScriptedBiometrics::Cancelled) << 0 << "";
        QTest::newRow("prompt fails") << int(ScriptedBiometrics::Fails) << 0 << "Биометрия недоступна";
    }

    // The expected sign-ins are 1, 0 and 0 for verified, cancelled and failing prompts, with one
    // prompt in each case. Only the failure shows a message; cancelling stays silent.
    void biometricSignIn() {
        QFETCH(int, answer);
        Screen s;
        s.store.write(AuthNotifier::kBioModeKey, "employee");
        s.store.write(AuthNotifier::kBioLoginKey, "ABCD-1234");
        s.store.write(AuthNotifier::kBioPinKey, "4821");
        s.bio->answer = decltype(s.bio->answer)(answer);
        s.open();
        (&testing::snackBars())->hide();
        s.ctl.biometricLogin();
        QVERIFY(settle(s.ctl));
        QCOMPARE(s.bio->prompts, 1);
        QTEST(int(s.signIns.size()), "signIns");
        // Navigation follows a sign-in and nothing else: one route when verified, none otherwise.
        QCOMPARE(s.routes.size(), s.signIns.size());
        QFETCH(QString, snack);
        QCOMPARE((&testing::snackBars())->isVisible() ? (&testing::snackBars())->message() : QString(),
                 snack);
        if (!s.signIns.isEmpty()) QCOMPARE(s.signIns[0].value("p_pin").toString(), "4821");
    }

    // The employee tab's fields come with the tab: typed into, Enter in the login moves on to the
    // PIN and Enter there signs in; back on the owner's tab and again, what was typed is still there.
    void employeeTabInTheView() {
        Screen s;
        View v(s);
        QVERIFY(v.window && v.ctl);
        QTRY_VERIFY(v.focused("ownerLoginField"));
        QVERIFY(!shown(v.root(), "loginField"));
        tapMiddle(v.window, findItem(v.root(), "employeeTab"));
        QTRY_VERIFY(shown(v.root(), "pinField"));
        QVERIFY(!v.ctl->ownerTab());
        tapMiddle(v.window, v.input("loginField"));
        QTRY_VERIFY(v.focused("loginField"));
        v.type("ABCD-1234");
        QTest::keyClick(v.window, Qt::Key_Return);
        QTRY_VERIFY(v.focused("pinField"));
        v.type("4821");
        QCOMPARE(v.ctl->login(), "ABCD-1234");
        QCOMPARE(v.ctl->pin(), "4821");
        QCOMPARE(v.input("pinField")->property("echoMode").toInt(), 2);  // TextInput.Password
        // The PIN's eye shows what is typed and hides it again; the owner's password has none.
        QVERIFY(!findItem(findItem(v.root(), "ownerPasswordField"), "eyeButton"));
        QQuickItem* eye = findItem(findItem(v.root(), "pinField"), "eyeButton");
        QVERIFY(eye);
        // Reads the icon's name anew on each call, so the same lambda serves before and after
        // every tap.
        const auto eyeIcon = [eye] {
            return eye->property("contentItem").value<QQuickItem*>()->property("name").toString();
        };
        QCOMPARE(eyeIcon(), "eye");
        tapMiddle(v.window, eye);
        QTRY_COMPARE(v.input("pinField")->property("echoMode").toInt(), 0);  // TextInput.Normal
        QCOMPARE(eyeIcon(), "eye_off");
        tapMiddle(v.window, eye);
        QTRY_COMPARE(v.input("pinField")->property("echoMode").toInt(), 2);
        QCOMPARE(eyeIcon(), "eye");

        tapMiddle(v.window, findItem(v.root(), "ownerTab"));
        QTRY_VERIFY(!shown(v.root(), "pinField"));
        tapMiddle(v.window, findItem(v.root(), "employeeTab"));
        QTRY_VERIFY(shown(v.root(), "pinField"));
        // The input is looked up again, since the fields come with the tab; pointers taken before
        // the switch, such as eye, are not used past it.
        QCOMPARE(v.input("loginField")->property("text").toString(), "ABCD-1234");
        tapMiddle(v.window, v.input("pinField"));
        QTRY_VERIFY(v.focused("pinField"));
        QTest::keyClick(v.window, Qt::Key_Return);
        QVERIFY(settle(*v.ctl));
        // One call in all also shows that Enter in the login field only moved the focus and sent
        // nothing.
        QCOMPARE(s.signIns.size(), 1);
        QCOMPARE(s.signIns[0].value("p_pin").toString(), "4821");
        QCOMPARE(s.routes, QStringList{"/select-warehouse"});
    }

    // The error box shows the session's sign-in error and goes with it; the biometric part shows
    // when the device can verify and credentials are saved, and its button asks the device.
    void errorAndBiometricPartInTheView() {
        Screen s;
        // Saved before the View is built, because here the view's own controller makes the
        // biometric check, not open().
        s.store.write(AuthNotifier::kBioModeKey, "employee");
        s.store.write(AuthNotifier::kBioLoginKey, "ABCD-1234");
        s.store.write(AuthNotifier::kBioPinKey, "4821");
        // Cancelling lets the button's prompt be counted without a sign-in, so the error box below
        // comes from the owner's attempt alone.
        s.bio->answer = ScriptedBiometrics::Cancelled;
        s.acceptCredentials = false;
        View v(s);
        QVERIFY(v.window && v.ctl);
        QVERIFY(!shown(v.root(), "errorBox"));
        QTRY_VERIFY(shown(v.root(), "biometricButton"));
        tapMiddle(v.window, findItem(v.root(), "biometricButton"));
        QVERIFY(settle(*v.ctl));
        QCOMPARE(s.bio->prompts, 1);

        v.ctl->setOwnerLogin("demo-company");
        v.ctl->setOwnerPassword("wrong");
        v.ctl->submit();
        QVERIFY(settle(*v.ctl));
        QTRY_VERIFY(shown(v.root(), "errorBox"));
        QCOMPARE(findItem(v.root(), "errorText")->property("text").toString(), "Неверный логин или пароль");
        s.acceptCredentials = true;
        v.ctl->submit();
        QTRY_VERIFY(!shown(v.root(), "errorBox"));
        // Lets the accepted sign-in finish before the View and Screen it uses are destroyed.
        QVERIFY(settle(*v.ctl));
    }

    void withoutBiometricsTheStandInHidesThePart() {
        UnavailableBiometricService stand;
        QVERIFY(!await(stand.canCheckBiometrics()));
        QVERIFY(!await(stand.isDeviceSupported()));
        // Asking it to verify throws instead of returning false, so a caller sees a failure and
        // not a cancelled prompt.
        QVERIFY_THROWS_EXCEPTION(std::exception, await(stand.authenticate("x", {})));
    }
};

// The view cases open windows, so this needs the main with a GUI application, not the guiless one.
QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
