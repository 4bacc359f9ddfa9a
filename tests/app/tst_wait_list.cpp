// Waiting for an announcement (a flush ended, a queue fell idle): every waiter resumes once, from the
// event loop, however often the announcement comes before it runs, and never after its owner is gone.

#include "common/wait_list.h"

#include <qcorotask.h>
#include <QObject>
#include <QtTest/QtTest>

#include <memory>

using namespace velkaro;

namespace {

QCoro::Task<> waitAndCount(WaitList& waits, int& resumed) {
    co_await waits.next();
    ++resumed;
}

}  // namespace

class TestWaitList : public QObject {
    Q_OBJECT
private slots:
    void eachWaiterResumesOnceFromTheEventLoop() {
        QObject owner;
        WaitList waits(&owner);
        int first = 0, second = 0;
        QCoro::Task<> a = waitAndCount(waits, first);
        QCoro::Task<> b = waitAndCount(waits, second);
        QCOMPARE(waits.waiting(), 2);

        // Two announcements before the loop runs: a signal awaited instead resumes each waiter twice.
        waits.release();
        waits.release();
        QCOMPARE(first, 0);  // not inside the announcer's own call
        QCoreApplication::processEvents();
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
        QVERIFY(a.isReady());
        QVERIFY(b.isReady());

        // One that starts waiting after a release waits for the next one.
        int third = 0;
        QCoro::Task<> c = waitAndCount(waits, third);
        QCoreApplication::processEvents();
        QCOMPARE(third, 0);
        waits.release();
        QCoreApplication::processEvents();
        QCOMPARE(third, 1);
    }

    void nothingResumesOnceTheOwnerIsGone() {
        auto owner = std::make_unique<QObject>();
        WaitList waits(owner.get());
        int resumed = 0;
        QCoro::Task<> waiting = waitAndCount(waits, resumed);
        waits.release();
        owner.reset();
        QCoreApplication::processEvents();
        QCOMPARE(resumed, 0);
        QVERIFY(!waiting.isReady());
    }
};

QTEST_GUILESS_MAIN(TestWaitList)
#include "tst_wait_list.moc"
