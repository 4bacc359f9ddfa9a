// The protected store against the real keyring of the session bus (scripts/test starts one), and its
// behaviour without any keyring: nothing is persisted.

#include "auth_test_support.h"
#include "data/secure_store.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLibrary>
#include <QThread>
#include <QUuid>
#include <QtTest/QtTest>

using namespace velkaro;
using authtest::await;

class TestSecureStore : public QObject {
    Q_OBJECT

    const QString service = "velkaro-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QStringList keys{"velkaro_cached_session", "velkaro_bio_pin"};

    static bool refusingRun() { return qEnvironmentVariableIsSet("VELKARO_TEST_REFUSING_KEYRING"); }
    static bool keyringClientMapped() {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libsecret-1.so");
    }

private slots:
    void initTestCase() {
        // The refusing keyring lives on a bus of its own; the keyring libraries read the address
        // at their first use, which is after this.
        if (refusingRun()) {
            const QByteArray bus = qgetenv("VELKARO_TEST_EMPTY_KEYRING_BUS");
            if (bus.isEmpty()) QSKIP("no keyring without a collection (scripts/test starts one)");
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        }
    }

    // The keyring's client library (with the GLib it brings) is read from disk on a worker: opening
    // the store does not hold the thread that opens it, at start-up the UI thread the QML loader
    // calls on. It is in memory while that thread has not yet run its event loop again.
    void keyringClientLoadsOnAWorker() {
        if (keyringClientMapped()) QSKIP("the keyring's client is loaded already");
        auto opening = KeychainSecureStore::open(service, keys);  // runs to its first wait
        const QDeadlineTimer deadline(5000);
        while (!keyringClientMapped() && !deadline.hasExpired()) QThread::msleep(5);
        const bool loadedMeanwhile = keyringClientMapped();
        if (!loadedMeanwhile && !QLibrary(QStringLiteral("secret-1"), 0).load())
            QSKIP("no keyring client library on this machine");
        QVERIFY(loadedMeanwhile);
        QVERIFY(await(std::move(opening)));
    }

    void keyringKeepsValuesAcrossRuns() {
        if (qEnvironmentVariableIsSet("VELKARO_TEST_NO_KEYRING")) QSKIP("run without a keyring");
        if (refusingRun()) QSKIP("run with a refusing keyring");
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no session bus (scripts/test starts one)");
        auto store = await(KeychainSecureStore::open(service, keys));
        if (!store->isPersistent()) QSKIP("no Secret Service on the session bus");
        QVERIFY(!store->read("velkaro_bio_pin"));

        // Changes apply in memory at once and reach the keyring in order: the last write wins.
        store->write("velkaro_bio_pin", "1111");
        store->write("velkaro_bio_pin", "4821");
        store->write("velkaro_cached_session", "{\"company\":{}}");
        QCOMPARE(store->read("velkaro_bio_pin").value_or(""), "4821");
        await(store->flush());

        auto again = await(KeychainSecureStore::open(service, keys));
        QVERIFY(again->isPersistent());
        QCOMPARE(again->read("velkaro_bio_pin").value_or(""), "4821");
        QCOMPARE(again->read("velkaro_cached_session").value_or(""), "{\"company\":{}}");

        again->remove("velkaro_bio_pin");
        again->remove("velkaro_cached_session");
        again->remove("velkaro_cached_session");  // removing what is gone is fine
        await(again->flush());
        auto third = await(KeychainSecureStore::open(service, keys));
        QVERIFY(!third->read("velkaro_bio_pin"));
        QVERIFY(!third->read("velkaro_cached_session"));
    }

    // A keyring with no collection to write into refuses the first change; on a desktop that change
    // asks the user to create a keyring. It is asked once: later changes stay in memory.
    void refusingKeyringIsAskedOnce() {
        if (!refusingRun()) QSKIP("run with a refusing keyring only");
        auto opened = await(KeychainSecureStore::open(service, keys));
        auto* store = dynamic_cast<KeychainSecureStore*>(opened.get());
        QVERIFY2(store, "reading from an empty keyring works");
        QVERIFY(store->isPersistent());

        store->write("velkaro_bio_pin", "4821");
        store->write("velkaro_cached_session", "{}");
        store->remove("velkaro_bio_pin");
        await(store->flush());
        QCOMPARE(store->keyringRequests(), 1);
        QVERIFY(!store->isPersistent());

        store->write("velkaro_bio_pin", "1234");
        await(store->flush());
        QCOMPARE(store->keyringRequests(), 1);
        QCOMPARE(store->read("velkaro_bio_pin").value_or(""), "1234");  // kept for this run
        QCOMPARE(store->read("velkaro_cached_session").value_or(""), "{}");
    }

    // Run by ctest with an unreachable session bus.
    void withoutKeyringNothingPersists() {
        if (!qEnvironmentVariableIsSet("VELKARO_TEST_NO_KEYRING")) QSKIP("run with a keyring");
        auto store = await(KeychainSecureStore::open(service, keys));
        QVERIFY(!store->isPersistent());
        store->write("velkaro_bio_pin", "4821");
        QCOMPARE(store->read("velkaro_bio_pin").value_or(""), "4821");  // kept for this run
        await(store->flush());
        auto again = await(KeychainSecureStore::open(service, keys));
        QVERIFY(!again->read("velkaro_bio_pin"));
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
