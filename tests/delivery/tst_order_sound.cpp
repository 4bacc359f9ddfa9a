// The order sounds: the loop's start and stop (once each, whatever is called again), a broken sound
// that stays silent until a stop, the push data that starts the loop, and, through the sound module
// into a private PulseAudio, a loop that plays past its file's end until it is stopped.

#include "services/notifications/notification_service.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

using namespace velkaro;

namespace {

QStringList g_log;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QByteArray(context.category) == "velkaro.notifications") g_log << message;
}

int logged(const QString& start) {
    int n = 0;
    for (const QString& line : g_log)
        if (line.startsWith(start)) ++n;
    return n;
}

}  // namespace

class TstOrderSound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qInstallMessageHandler(capture); }
    void init() { g_log.clear(); }

    // Without a sound module the start fails; the loop stays "on" and silent, so further starts do
    // nothing until a stop has run, and a stop while silent does nothing at all.
    void brokenSoundWaitsForAStop() {
        NotificationService service(QStringLiteral("/nonexistent/sound"));
        runTask(service.stopOrderLoop());
        QCOMPARE(logged("[Notif] Stopped"), 0);

        runTask(service.startOrderLoop());
        QVERIFY(service.isOrderLoopOn());
        QCOMPARE(logged("[Notif] Loop error: "), 1);
        runTask(service.startOrderLoop());
        QCOMPARE(logged("[Notif] Loop error: "), 1);

        runTask(service.stopOrderLoop());
        QVERIFY(!service.isOrderLoopOn());
        QCOMPARE(logged("[Notif] Stopped looping sound"), 1);
        runTask(service.startOrderLoop());
        QCOMPARE(logged("[Notif] Loop error: "), 2);

        service.playNewOrderAlert();
        QCOMPARE(logged("Sound error: "), 1);
    }

    void pushData_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("starts");
        QTest::newRow("type new_order") << QVariantMap{{"type", "new_order"}} << true;
        QTest::newRow("event order_assigned, no type") << QVariantMap{{"event", "order_assigned"}} << true;
        QTest::newRow("null type falls back to event")
            << QVariantMap{{"type", QVariant::fromValue(nullptr)}, {"event", "new_order"}} << true;
        QTest::newRow("another type wins over event")
            << QVariantMap{{"type", "promo"}, {"event", "new_order"}} << false;
        QTest::newRow("nothing") << QVariantMap{} << false;
    }
    void pushData() {
        QFETCH(QVariantMap, data);
        QFETCH(bool, starts);
        QCOMPARE(startsOrderSound(PushMessage{std::nullopt, data}), starts);
        QCOMPARE(g_log.value(0), QString("[Push] Background: null"));
        QVERIFY(startsOrderSound(PushMessage{QString("Заказ"), {}}) == false);
        QCOMPARE(g_log.value(1), QString("[Push] Background: Заказ"));
    }

    // Real playback: the loop goes on past the end of its file until stopped; starting twice plays
    // it once.
    void loopPlaysUntilStopped() {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("no private PulseAudio (scripts/test.d/pulse.sh sets PULSE_SERVER)");
        NotificationService service;
        QSignalSpy restarted(&service, &NotificationService::orderLoopRestarted);
        runTask(service.startOrderLoop());
        runTask(service.startOrderLoop());
        QCOMPARE(logged("[Notif] Started looping sound: warehouse_order"), 1);
        QCOMPARE(logged("[Notif] Loop error: "), 0);
        QVERIFY(restarted.wait(10000));  // the file lasts 1.25 s
        QCOMPARE(logged("[Notif] Loop error: "), 0);

        runTask(service.stopOrderLoop());
        QVERIFY(!service.isOrderLoopOn());
        const int restarts = int(restarted.count());
        QVERIFY(!restarted.wait(1500));
        QCOMPARE(int(restarted.count()), restarts);

        // The alert plays through the same module without an error.
        service.playNewOrderAlert();
        QTest::qWait(700);
        QCOMPARE(logged("Sound error: "), 0);
    }
};

QTEST_MAIN(TstOrderSound)
#include "tst_order_sound.moc"
