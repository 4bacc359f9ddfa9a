// The client profile sheet as the user meets it: the debt card, the repayment dialog it opens and
// the controller behind both, the history tab and closing. The sheet is put together from parts; a
// part wired to the wrong signal or profile shows here.

#include "app/provider_scope.h"
#include "data/power_sync_db.h"
#include "screens/clients/client_profile_controller.h"
#include "support/run_task.h"
#include "support/screen_window.h"
#include "support/settle.h"
#include "support/test_root.h"
#include "support/test_snack_bars.h"
#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QtTest>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;
using namespace velkaro::clients;
using test::findItem;
using test::shown;
using test::tapMiddle;

class TestClientProfileView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;

    QObject* sheet() { return m_window->findChild<QObject*>(QStringLiteral("clientProfileSheet")); }
    QObject* payDialog() { return m_window->findChild<QObject*>(QStringLiteral("payDebtDialog")); }

    // The sheet opened for a client owing `debt`, once it has finished rising.
    QQuickWindow* openFor(ClientProfileController& profile) {
        QQuickWindow* window = test::openInWindow(*m_engine, *m_scope, m_window, 390, 800, "ClientProfileSheet {}");
        if (!window) return nullptr;
        QMetaObject::invokeMethod(sheet(), "openFor", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&profile)));
        if (!QTest::qWaitFor([this] { return sheet()->property("opened").toBool(); })) return nullptr;
        return window;
    }

    static Client owing(double debt) {
        return Client::fromJson(QVariantMap{{"id", "k1"}, {"company_id", "co"}, {"name", "Асанов Бакыт"},
                                            {"debt", debt}});
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle("Material");
        m_root = testing::makeRoot(m_dir.filePath("velkaro.db"), {testing::snackBarsOverride()});
        m_scope = std::make_unique<ProviderScope>(m_root->container());
    }

    void init() {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath("qrc:/qt/qml");
    }

    void cleanup() {
        m_window.reset();
        m_engine.reset();
    }

    // "Погасить" opens the dialog emptied of the last amount; a text the profile cannot read is marked
    // at the field; "Внести" hands the typed amount to the profile, whose failed repayment leaves the
    // dialog open with its message; "Отмена" closes it.
    void repaymentFromTheDebtCard() {
        testing::snackBars().hide();
        ClientProfileController profile(&m_root->container(), owing(100));
        QQuickWindow* window = openFor(profile);
        QVERIFY(window);
        QQuickItem* scene = window->contentItem();
        QTRY_VERIFY(shown(scene, "debtCard"));
        QCOMPARE(findItem(scene, "debtAmount")->property("text").toString(), profile.debtText());

        // The dialog's items join the window's only once it opens.
        auto* field = m_window->findChild<QQuickItem*>(QStringLiteral("payAmountField"));
        QVERIFY(field);
        field->setProperty("text", QStringLiteral("left from before"));
        tapMiddle(window, findItem(scene, "repayButton"));
        QTRY_VERIFY(payDialog()->property("opened").toBool());
        QCOMPARE(field->property("text").toString(), QString());

        // The profile reads no thousands groups, so the field marks "1 000" and "Внести" starts nothing.
        QQuickItem* pay = findItem(scene, "payButton");
        QVERIFY(pay);
        field->forceActiveFocus();
        for (char c : QByteArrayLiteral("1 000")) QTest::keyClick(window, c);
        QCOMPARE(field->property("text").toString(), QStringLiteral("1 000"));
        QVERIFY(!field->property("error").toString().isEmpty());
        tapMiddle(window, pay);
        QVERIFY(!profile.paying());
        field->setProperty("text", QString());
        field->forceActiveFocus();

        for (char c : QByteArrayLiteral("12,5")) QTest::keyClick(window, c);
        QCOMPARE(field->property("text").toString(), QStringLiteral("12,5"));
        QCOMPARE(field->property("error").toString(), QString());
        QSignalSpy paid(&profile, &ClientProfileController::paid);
        // The refusal can come back within the tap itself, so the busy state is read as it is announced
        // (the button's binding has followed each announcement by then).
        QList<std::pair<bool, bool>> states;  // paying, the button enabled
        {
            QObject watcher;
            connect(&profile, &ClientProfileController::changed, &watcher, [&] {
                states.append({profile.paying(), pay->isEnabled()});
            });
            tapMiddle(window, pay);
            QVERIFY(settle(profile));
        }
        QVERIFY(states.contains(std::pair(true, false)));  // busy: a second press starts nothing
        QCOMPARE(paid.count(), 0);
        QCOMPARE(testing::snackBars().message(), "Не удалось погасить долг");
        QVERIFY(payDialog()->property("opened").toBool());
        QVERIFY(pay->isEnabled());

        tapMiddle(window, findItem(scene, "cancelPayButton"));
        QTRY_VERIFY(!payDialog()->property("visible").toBool());
    }

    // No debt, no card; the history tab shows the empty history; the close button closes the sheet
    // and lets the profile go.
    void historyAndClose() {
        ClientProfileController profile(&m_root->container(), owing(0));
        QQuickWindow* window = openFor(profile);
        QVERIFY(window);
        QQuickItem* scene = window->contentItem();
        QVERIFY(!shown(scene, "debtCard"));
        QQuickItem* history = findItem(scene, "historyTab");
        QVERIFY(history);
        tapMiddle(window, history);
        QTRY_VERIFY(shown(scene, "emptyHistory"));
        QVERIFY(!shown(scene, "historyList") || findItem(scene, "historyList")->property("count").toInt() == 0);

        tapMiddle(window, findItem(scene, "closeProfileButton"));
        QTRY_VERIFY(!sheet()->property("visible").toBool());
        QCOMPARE(sheet()->property("profile").value<QObject*>(), nullptr);
    }

    void cleanupTestCase() {
        m_scope.reset();
        m_root.reset();
    }
};

QTEST_MAIN(TestClientProfileView)
#include "tst_client_profile_view.moc"
