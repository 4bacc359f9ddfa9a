// The screen controller base: its container comes from the view's ProviderScope, its tasks run through
// its runner, nothing of a closed controller runs afterwards, and an escaped error is reported once.

#include "app/error_hooks.h"
#include "app/provider_scope.h"
#include "app/screen_controller.h"

#include <QtQml/qqmlextensionplugin.h>
#include <qcorosignal.h>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest/QtTest>

#include <memory>
#include <stdexcept>

using namespace velkaro;

namespace {

const vx::StateProvider<int> counterProvider{"counter", [](vx::Ref&) { return 0; }};

// A controller that waits on a signal it is given, then writes what it received.
class WaitingController : public ScreenController {
    Q_OBJECT
public:
    using ScreenController::ScreenController;
    // Counts the calls of attached(), so a test can tell one attachment from none or several.
    int attachments = 0;
    QList<int> results;
    bool doneRan = false;

    // `seen` outlives the controller, so a test can tell whether a continuation ran after it.
    void waitFor(QObject* gate, std::shared_ptr<QList<int>> seen) {
        // Both tasks wait on the same gate, so one name change wakes the two. This one delivers 42
        // and the next adds 0, which makes two entries in `seen` the sign that both callbacks ran.
        tasks().run(waitThenAnswer(gate), [this, seen](int value) {
            *seen << value;
            // The callback uses the raw `this`, which is sound only while the runner drops
            // callbacks together with their controller. `seen` is written first and is held by the
            // lambda itself.
            results << value;
        });
        tasks().run(waitOnly(gate), [this, seen] {
            *seen << 0;
            doneRan = true;
        });
    }
    // No callback is given and the task catches nothing, so the exception leaves the coroutine and
    // the runner has to deal with it.
    void failAfter(QObject* gate) { tasks().run(waitThenThrow(gate)); }
    int pending() { return tasks().pending(); }

protected:
    void attached(vx::ProviderContainer*) override { ++attachments; }

private:
    // The tasks hold no pointer to the controller: what they deliver goes through the runner.
    static QCoro::Task<int> waitThenAnswer(QPointer<QObject> gate) {
        co_await qCoro(gate.data(), &QObject::objectNameChanged);
        co_return 42;
    }
    static QCoro::Task<> waitOnly(QPointer<QObject> gate) {
        co_await qCoro(gate.data(), &QObject::objectNameChanged);
    }
    static QCoro::Task<> waitThenThrow(QPointer<QObject> gate) {
        co_await qCoro(gate.data(), &QObject::objectNameChanged);
        throw std::runtime_error("the stock figure could not be read");
    }
};

// A Qt message handler is a plain function pointer and cannot capture anything, so the messages
// are collected in a global list that the test clears first.
QStringList g_log;
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_log << message;
}

}  // namespace

class TestScreenController : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlRegisterType<WaitingController>("Test.Screens", 1, 0, "WaitingController"); }

    void aResultArrivingAfterTheControllerIsGoneIsDropped() {
        QObject gate;
        vx::ProviderContainer container;
        auto seen = std::make_shared<QList<int>>();
        auto* ctl = new WaitingController;
        ctl->attach(&container);
        ctl->waitFor(&gate, seen);
        // Both tasks have run up to their first wait, so the deletion below really meets work in
        // progress.
        QCOMPARE(ctl->pending(), 2);
        delete ctl;                    // the screen closes while both tasks wait
        // The name starts out empty, so setting it is a change and emits the signal the tasks wait
        // for.
        gate.setObjectName("answer");  // the answers arrive: nothing of the controller may run
        QCoreApplication::processEvents();
        QCOMPARE(*seen, QList<int>{});
    }

    void aResultIsDeliveredWhileTheControllerLives() {
        QObject gate;
        vx::ProviderContainer container;
        WaitingController ctl;
        ctl.attach(&container);
        auto seen = std::make_shared<QList<int>>();
        ctl.waitFor(&gate, seen);
        gate.setObjectName("answer");
        QTRY_COMPARE(ctl.results, QList<int>{42});
        QCOMPARE(seen->size(), 2);
        QVERIFY(ctl.doneRan);
        QCOMPARE(ctl.pending(), 0);
    }

    void anEscapedErrorReachesTheErrorHooksOnce() {
        g_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        QObject gate;
        {
            // The controller dies inside this block while the capture is still installed, so a
            // second report made during its destruction would be counted too.
            WaitingController ctl;
            ctl.failAfter(&gate);
            gate.setObjectName("answer");
            QTRY_COMPARE(ctl.pending(), 0);
        }
        // The earlier handler goes back before the checks, so their own output is printed as usual
        // and not captured.
        qInstallMessageHandler(previous);
        int reports = 0;
        for (const QString& line : g_log)
            if (line.contains("the stock figure could not be read")) ++reports;
        QCOMPARE(reports, 1);
        QVERIFY2(g_log.join('\n').contains("UNHANDLED"), qPrintable(g_log.join('\n')));
    }

    void aControllerInAViewTakesTheScopesContainer() {
        vx::ProviderContainer container;
        ProviderScope scope(container);
        QQmlEngine engine;
        auto* context = new QQmlContext(engine.rootContext(), &engine);
        // The scope has to be in the context before create() runs, because the controller is
        // expected to have its container as soon as creation returns.
        ProviderScope::install(*context, &scope);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Test.Screens\nItem { WaitingController { objectName: 'ctl' }\n"
            "  Loader { sourceComponent: Item { WaitingController { objectName: 'inner' } } } }",
            QUrl());
        // Declared last, the view is destroyed first, ahead of the engine, the scope and the
        // container it uses.
        std::unique_ptr<QObject> root(component.create(context));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* outer = root->findChild<WaitingController*>("ctl");
        QVERIFY(outer);
        QCOMPARE(outer->container(), &container);
        QCOMPARE(outer->attachments, 1);
        // The inner controller comes from a Loader's component, so its creation is waited for. It
        // shows that the scope also reaches views nested in another component.
        QTRY_VERIFY(root->findChild<WaitingController*>("inner"));
        QCOMPARE(root->findChild<WaitingController*>("inner")->container(), &container);
    }

    // With no scope installed the controller is still created, but its container stays null and
    // attached() is not called.
    void aViewOutsideAnyScopeStaysUnattached() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Test.Screens\nWaitingController {}", QUrl());
        std::unique_ptr<QObject> object(component.create());
        auto* ctl = qobject_cast<WaitingController*>(object.get());
        QVERIFY(ctl);
        QCOMPARE(ctl->container(), nullptr);
        QCOMPARE(ctl->attachments, 0);
    }
};

// The views import QtQuick, so this test runs with a GUI application, not just a core one.
QTEST_MAIN(TestScreenController)
#include "tst_screen_controller.moc"
