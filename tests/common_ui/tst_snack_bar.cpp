// One message at a time, with each function's colour, icon, time and margin, and the in-app
// notifications switch that only a caller with provider access is subject to.

#include "providers/preferences_provider.h"
#include "utils/snack_bar.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;
using namespace std::chrono_literals;

namespace {

// QColor's QRgb constructor ignores the alpha bits and starts opaque, so 0xEF4444 can be written
// without them and the opacity set afterwards.
QColor at95(QRgb rgb) {
    QColor c(rgb);
    c.setAlphaF(0.95f);
    return c;
}

}  // namespace

// All cases share one service, reached directly through m_bar or through a provider container that
// hands out the same object. What one case shows is therefore still there for the next unless
// init() hides it.
class TestSnackBar : public QObject {
    Q_OBJECT
    SnackBarService m_bar;
    // The override holds the address of m_bar. Members are destroyed in reverse order, so
    // declaring m_bar first keeps it alive for as long as the container.
    vx::ProviderContainer m_scope{{snackBarServiceProvider.overrideWithValue(&m_bar)}};

private slots:
    // Runs before every case and every data row, so a message left by the previous one cannot pass
    // for a new one.
    void init() { m_bar.hide(); }

    void eachFunctionHasItsLook() {
        auto* bar = (&m_bar);
        showErrorSnackBar(m_scope, "Нет связи");
        QCOMPARE(bar->color(), at95(0xEF4444));
        QCOMPARE(bar->icon(), QStringLiteral("error_outline"));
        QCOMPARE(bar->durationMs(), 3000);
        QCOMPARE((QList<qreal>{bar->marginLeft(), bar->marginTop(), bar->marginRight(), bar->marginBottom()}),
                 (QList<qreal>{16, 0, 16, 24}));

        m_bar.showInfo("Сохранено");
        QCOMPARE(bar->color(), at95(0x10B981));
        QCOMPARE(bar->icon(), QStringLiteral("check_circle"));
        QCOMPARE(bar->durationMs(), 2000);

        // Options replace the defaults of showInfo: 5 s instead of 2 s here, and a bottom margin
        // of 80.
        SnackBarOptions options;
        options.backgroundColor = QColor(0x4F46E5);
        options.duration = 5s;
        options.margin = QMarginsF(16, 0, 16, 80);
        m_bar.showInfo("Своё", options);
        // The 95% opacity is applied to a caller's colour too, not just to the built-in ones.
        QCOMPARE(bar->color(), at95(0x4F46E5));
        QCOMPARE(bar->durationMs(), 5000);
        QCOMPARE(bar->marginBottom(), 80.0);
    }

    void newMessageReplacesTheShownOneAtOnce() {
        auto* bar = (&m_bar);
        showErrorSnackBar(m_scope, "Первое");
        // The service outlives the cases, so the serial is compared with an earlier reading and
        // not with a fixed number.
        const int first = bar->serial();
        m_bar.showInfo("Второе");
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->message(), QStringLiteral("Второе"));
        QCOMPARE(bar->serial(), first + 1);
        QCOMPARE(bar->durationMs(), 2000);  // the new message's own time, not the rest of the old one
    }

    void messageHidesWhenItsTimeIsUp() {
        auto* bar = (&m_bar);
        SnackBarOptions options;
        options.duration = 30ms;
        showErrorSnackBar(m_scope, "Коротко", options);
        QVERIFY(bar->isVisible());
        // The hiding needs a running event loop; QTRY_VERIFY turns it while polling, where a plain
        // check would fail at once.
        QTRY_VERIFY(!bar->isVisible());
    }

    void notificationsSwitch_data() {
        QTest::addColumn<QVariant>("stored");  // invalid: key absent
        QTest::addColumn<bool>("withReference");
        QTest::addColumn<bool>("shown");
        // A missing key counts as switched on.
        QTest::newRow("absent, with reference") << QVariant() << true << true;
        QTest::newRow("on, with reference") << QVariant(true) << true << true;
        QTest::newRow("off, with reference") << QVariant(false) << true << false;
        // A direct call on the service has no container to read the switch from, so the message
        // appears although the stored value is false.
        QTest::newRow("off, without reference") << QVariant(false) << false << true;
    }
    void notificationsSwitch() {
        QFETCH(QVariant, stored);
        QFETCH(bool, withReference);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        Preferences preferences(dir.filePath("preferences.ini"));
        // Nothing is written for an invalid variant, which keeps the key truly absent instead of
        // stored as false.
        if (stored.isValid()) preferences.setBool("velkaro_show_notifications", stored.toBool());
        vx::ProviderContainer container({sharedPreferencesProvider.overrideWithValue(&preferences),
                                         snackBarServiceProvider.overrideWithValue(&m_bar)});

        const int serial = (&m_bar)->serial();
        if (withReference)
            showInfoSnackBar(container, "Товар добавлен");
        else
            m_bar.showInfo("Товар добавлен");
        // The serial changes only if a message was really shown, so a suppressed one must leave
        // both it and the hidden bar untouched.
        QCOMPARE((&m_bar)->serial() != serial, shown);
        QCOMPARE((&m_bar)->isVisible(), shown);
    }

    void errorsAreNeverSilenced() {
        QTemporaryDir dir;
        Preferences preferences(dir.filePath("preferences.ini"));
        preferences.setBool("velkaro_show_notifications", false);
        vx::ProviderContainer container({sharedPreferencesProvider.overrideWithValue(&preferences)});
        QVERIFY(!container.read(showNotificationsProvider));
        showErrorSnackBar(m_scope, "Ошибка");
        QVERIFY((&m_bar)->isVisible());
    }
};

QTEST_MAIN(TestSnackBar)
#include "tst_snack_bar.moc"
