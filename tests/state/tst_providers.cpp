/*
 * Tests the provider container through small global providers: rebuilds along dependencies,
 * disposal, families, overrides, notifiers, futures and streams. The providers are constants, and
 * their values are cached in the ProviderContainer a test creates, so nothing cached passes from
 * one test to another. The builders also bump global counters, which outlive a container and are
 * zeroed by init() before every test. A typical test listens or reads to force the first build,
 * changes or invalidates a dependency, then compares the values delivered with the number of
 * builds. The asynchronous tests also run the event loop so that loads and timers can finish.
 */
#include "state/provider.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcorotimer.h>

using namespace vx;

namespace {

// Providers are global declarations, as in the application.
const StateProvider<int> counterProvider{"counter", [](Ref&) { return 1; }};

int doubledBuilds = 0;
int doubledDisposals = 0;
const Provider<int> doubledProvider{"doubled", [](Ref& ref) {
                                        ++doubledBuilds;
                                        // Registered again by every build, so a clean-up belongs
                                        // to one build: after a single rebuild the counts are 2
                                        // builds and 1 disposal.
                                        ref.onDispose([] { ++doubledDisposals; });
                                        return ref.watch(counterProvider) * 2;
                                    }};

// Diamond: sum watches two providers that both watch the counter.
const Provider<int> plusTenProvider{"plusTen", [](Ref& ref) { return ref.watch(counterProvider) + 10; }};
int sumBuilds = 0;
// With the counter at 1 this is 2 + 11 = 13. Rebuilding after just one branch had been refreshed
// would give a mixed sum, such as 6 + 11 for a counter of 3.
const Provider<int> sumProvider{"sum", [](Ref& ref) {
                                    ++sumBuilds;
                                    return ref.watch(doubledProvider) + ref.watch(plusTenProvider);
                                }};

int familyBuilds = 0;
// One count serves all keys, so it tells how many members were built in total.
const Family<Provider<QString>, QString> greetingProvider{"greeting", [](Ref& ref, const QString& name) {
                                                              ++familyBuilds;
                                                              return QStringLiteral("%1 x%2").arg(name).arg(
                                                                  ref.watch(counterProvider));
                                                          }};

int autoBuilds = 0;
int autoDisposals = 0;
// The final true turns on auto-dispose. The builder watches nothing, so a second build can only
// mean that the first instance was dropped.
const Provider<int> autoProvider{"auto",
                                 [](Ref& ref) {
                                     ++autoBuilds;
                                     ref.onDispose([] { ++autoDisposals; });
                                     return 42;
                                 },
                                 true};

class CartNotifier : public Notifier<QStringList> {
public:
    void add(const QString& item) {
        // append changes a local copy; setState then stores it and tells the listeners.
        auto items = state();
        items.append(item);
        setState(items);
    }
};
const NotifierProvider<CartNotifier> cartProvider{"cart", [](Ref& ref) {
                                                      // Watched for the dependency alone, the value being
                                                      // ignored: a counter change throws away the notifier
                                                      // together with its items.
                                                      ref.watch(counterProvider);  // a new cart per "session"
                                                      return std::make_unique<CartNotifier>();
                                                  }};

// The result of a load is controlled by the test.
int loadCalls = 0;
bool loadFails = false;
// The pause makes the loading state observable. loadFails is read after it, so changing the flag
// also affects a load already under way.
QCoro::Task<int> slowLoad(int value) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    if (loadFails) throw std::runtime_error("сеть недоступна");
    co_return value;
}
// The lambda is no coroutine itself, it just returns slowLoad's task. The watch therefore runs
// during the build, before anything suspends. loadCalls counts loads started, not finished.
const FutureProvider<int> loadedProvider{"loaded", [](Ref& ref) -> QCoro::Task<int> {
                                             ++loadCalls;
                                             return slowLoad(ref.watch(counterProvider) * 100);
                                         }};

const StreamProvider<int> tickerProvider{"ticker", [](Ref& ref, StreamSink<int> sink) {
                                             auto* timer = new QTimer;
                                             int n = 0;
                                             QObject::connect(timer, &QTimer::timeout, [sink, n]() mutable {
                                                 sink.add(++n);
                                             });
                                             timer->start(5);
                                             // The timer has no parent, so this callback is its
                                             // sole owner; deleting it also ends the connection
                                             // that holds the sink.
                                             ref.onDispose([timer] { delete timer; });
                                         }};

void resetCounters() {
    doubledBuilds = doubledDisposals = sumBuilds = familyBuilds = autoBuilds = autoDisposals = loadCalls = 0;
    loadFails = false;
}

}  // namespace

class TestProviders : public QObject {
    Q_OBJECT
private slots:
    void init() { resetCounters(); }

    void watchRebuildsAndDisposesOldInstance() {
        ProviderContainer c;
        QList<int> seen;
        auto sub = c.listen(doubledProvider, [&](const int& v) { seen << v; });
        QCOMPARE(c.read(doubledProvider), 2);
        c.setState(counterProvider, 5);
        // listen() does not report the value it starts from, so the 2 is missing and 5 * 2 = 10 is
        // the one entry.
        QCOMPARE(seen, QList<int>{10});
        QCOMPARE(doubledBuilds, 2);
        QCOMPARE(doubledDisposals, 1);  // the old build's clean-up ran before the rebuild
    }

    void listenerGetsPreviousAndNext() {
        ProviderContainer c;
        std::optional<int> prev;
        int next = 0;
        auto sub = c.listen(counterProvider, [&](const std::optional<int>& p, const int& n) {
            prev = p;
            next = n;
        });
        c.setState(counterProvider, 7);
        // The previous value is the builder's 1, since listen() had already built the provider.
        QCOMPARE(prev, std::optional<int>(1));
        QCOMPARE(next, 7);
    }

    void diamondRebuildsOnceWithFreshValues() {
        ProviderContainer c;
        QList<int> seen;
        auto sub = c.listen(sumProvider, [&](const int& v) { seen << v; });
        QCOMPARE(sumBuilds, 1);
        c.setState(counterProvider, 3);
        // Exactly one notification, 19: both branches were fresh before sum was built again.
        QCOMPARE(seen, QList<int>{6 + 13});
        QCOMPARE(sumBuilds, 2);
    }

    void invalidateRebuildsProviderAndDependents() {
        ProviderContainer c;
        int notified = 0;
        auto sub = c.listen(doubledProvider, [&](const int&) { ++notified; });
        // The rebuilt value is 2 again, yet the listener is called: an invalidation is reported
        // even when the result is equal.
        c.invalidate(doubledProvider);
        QCOMPARE(doubledBuilds, 2);
        QCOMPARE(notified, 1);
        c.invalidate(counterProvider);  // a dependency's invalidation reaches the dependent
        QCOMPARE(doubledBuilds, 3);
        QCOMPARE(notified, 2);
        c.invalidate(sumProvider);  // never built: nothing happens
        QVERIFY(!c.exists(sumProvider));
    }

    void unlistenedProvidersRebuildLazily() {
        ProviderContainer c;
        QCOMPARE(c.read(doubledProvider), 2);
        c.setState(counterProvider, 4);
        // Without a listener, setState leaves the provider stale and builds nothing; the next read
        // does the work and gets 4 * 2 = 8.
        QCOMPARE(doubledBuilds, 1);
        QCOMPARE(c.read(doubledProvider), 8);
        QCOMPARE(doubledBuilds, 2);
    }

    void familyKeepsOneInstancePerKey() {
        ProviderContainer c;
        QCOMPARE(c.read(greetingProvider(QStringLiteral("Айгуль"))), QStringLiteral("Айгуль x1"));
        QCOMPARE(c.read(greetingProvider(QStringLiteral("Бакыт"))), QStringLiteral("Бакыт x1"));
        QCOMPARE(c.read(greetingProvider(QStringLiteral("Айгуль"))), QStringLiteral("Айгуль x1"));
        QCOMPARE(familyBuilds, 2);
        // Compares addresses: equal keys must lead to the same provider object, even when the key
        // strings are created separately.
        QCOMPARE(&greetingProvider(QStringLiteral("Айгуль")), &greetingProvider(QStringLiteral("Айгуль")));
        c.invalidate(greetingProvider);  // every member
        c.setState(counterProvider, 2);
        QCOMPARE(c.read(greetingProvider(QStringLiteral("Бакыт"))), QStringLiteral("Бакыт x2"));
    }

    void autoDisposeWhenLastListenerLeaves() {
        ProviderContainer c;
        {
            auto a = c.listen(autoProvider, [](const int&) {});
            auto b = c.listen(autoProvider, [](const int&) {});
            // One of two listeners leaves, so the instance must stay. The other subscription ends
            // with the block, without an explicit close().
            a.close();
            QVERIFY(c.exists(autoProvider));
            QCOMPARE(autoDisposals, 0);
        }
        QVERIFY(!c.exists(autoProvider));
        QCOMPARE(autoDisposals, 1);
        // The read builds a second instance and gives it up at once, as nobody listens.
        QCOMPARE(c.read(autoProvider), 42);  // a plain read does not keep it
        QVERIFY(!c.exists(autoProvider));
        QCOMPARE(autoBuilds, 2);
    }

    void autoDisposeKeptAliveByWatchingProvider() {
        // Declared before the container and therefore destroyed after it, so the container never
        // outlives a provider it has built.
        const Provider<int> watcher{"watcher", [](Ref& ref) { return ref.watch(autoProvider) + 1; }};
        ProviderContainer c;
        auto sub = c.listen(watcher, [](const int&) {});
        QVERIFY(c.exists(autoProvider));
        sub.close();
        QVERIFY(c.exists(autoProvider));  // watcher itself is not auto-dispose and still watches
    }

    void overridesReplaceBuildersInOneContainer() {
        ProviderContainer c({counterProvider.overrideWithValue(10),
                             greetingProvider.overrideWith(
                                 [](Ref&, const QString& name) { return QStringLiteral("тест ") + name; })});
        // The override reaches dependents too: doubledProvider keeps its own builder but sees 10.
        // The second container below still gets 1 * 2.
        QCOMPARE(c.read(doubledProvider), 20);
        QCOMPARE(c.read(greetingProvider(QStringLiteral("А"))), QStringLiteral("тест А"));
        ProviderContainer plain;
        QCOMPARE(plain.read(doubledProvider), 2);
    }

    void notifierStateAndRebuild() {
        ProviderContainer c;
        QList<QStringList> seen;
        auto sub = c.listen(cartProvider, [&](const QStringList& s) { seen << s; });
        c.notifier(cartProvider)->add(QStringLiteral("Хлеб"));
        c.notifier(cartProvider)->add(QStringLiteral("Молоко"));
        QCOMPARE(c.read(cartProvider), (QStringList{"Хлеб", "Молоко"}));
        QPointer<CartNotifier> old = c.notifier(cartProvider);
        c.setState(counterProvider, 2);  // a dependency changed: a fresh notifier
        QVERIFY(c.notifier(cartProvider) != old.data());
        QCOMPARE(c.read(cartProvider), QStringList{});
        // Two additions and the reset to an empty cart.
        QCOMPARE(seen.size(), 3);
        // The old notifier is deleted through deleteLater(), and no event loop runs here to carry
        // that out, so the pending deletions are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
    }

    void futureLoadsAndReloadKeepsData() {
        ProviderContainer c;
        QList<AsyncValue<int>> seen;
        auto sub = c.listen(loadedProvider, [&](const AsyncValue<int>& v) { seen << v; });
        QVERIFY(c.read(loadedProvider).isLoading());
        QTRY_VERIFY(c.read(loadedProvider).hasValue());
        QCOMPARE(c.read(loadedProvider).value(), 100);

        c.setState(counterProvider, 2);
        // While reloading, isLoading() and hasValue() hold together. hasValue() alone thus does
        // not prove that a load has ended, which is why the next wait compares the value with 200.
        const auto reloading = c.read(loadedProvider);
        QVERIFY(reloading.isLoading());
        QVERIFY(reloading.hasValue());  // previous data stays visible
        QCOMPARE(reloading.value(), 100);
        QTRY_COMPARE(c.read(loadedProvider).valueOr(0), 200);
        QVERIFY(!c.read(loadedProvider).isLoading());

        loadFails = true;
        c.invalidate(loadedProvider);
        QTRY_VERIFY(c.read(loadedProvider).hasError());
        QCOMPARE(c.read(loadedProvider).errorMessage(), QStringLiteral("сеть недоступна"));
        // A failed load keeps the last good value beside the error.
        QCOMPARE(c.read(loadedProvider).value(), 200);
    }

    void staleFutureResultIsDropped() {
        ProviderContainer c;
        auto sub = c.listen(loadedProvider, [](const AsyncValue<int>&) {});
        c.setState(counterProvider, 3);  // the first load is still running
        QTRY_VERIFY(c.read(loadedProvider).hasValue());
        QCOMPARE(c.read(loadedProvider).value(), 300);
        // Longer than the 10 ms load, so the first load's 100 has time to arrive and would show if
        // it were accepted.
        QTest::qWait(30);
        QCOMPARE(c.read(loadedProvider).value(), 300);
        QCOMPARE(loadCalls, 2);
    }

    void futureOutlivedByContainerIsHarmless() {
        { ProviderContainer c; c.read(loadedProvider); }
        // There is nothing to compare: the test passes if the coroutine resumes without touching
        // the destroyed container.
        QTest::qWait(30);  // the load finishes after its container is gone
    }

    void streamDeliversUntilDisposed() {
        auto c = std::make_unique<ProviderContainer>();
        int last = 0;
        auto sub = c->listen(tickerProvider, [&](const AsyncValue<int>& v) { last = v.valueOr(0); });
        // A value of 2 needs two ticks, so the stream delivers repeatedly.
        QTRY_VERIFY(last >= 2);
        sub.close();
        c.reset();  // onDispose stops the timer
        // Four periods of the 5 ms timer: one that had survived would fire into the sink of a
        // destroyed container.
        QTest::qWait(20);
    }

    void buildErrorsAndCyclesAreReported() {
        const Provider<int> failing{"failing", [](Ref&) -> int { throw std::runtime_error("boom"); }};
        ProviderContainer c;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.read(failing));
        // Static, so that the lambda can name the provider it initialises without capturing it.
        // The cycle must end in a logic_error and not in endless recursion.
        static const Provider<int> selfWatching{"self", [](Ref& ref) { return ref.watch(selfWatching); }};
        QVERIFY_THROWS_EXCEPTION(std::logic_error, c.read(selfWatching));
    }
};

QTEST_GUILESS_MAIN(TestProviders)
#include "tst_providers.moc"
