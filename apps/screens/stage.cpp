/*
 * Drives the window a screenshot is taken of: it opens a demo root, puts a view over it, finds and
 * operates objects inside, and grabs the picture once it stops changing. A root comes first,
 * because both ways of showing a view throw without one. Lookups walk the window's QObject tree,
 * and the steps that depend on the running application poll a condition between short sleeps, so
 * the event loop keeps working. Failures surface as std::runtime_error with a text that says what
 * was missing.
 */
#include "stage.h"

#include "providers/auth_provider.h"
#include "utils/snack_bar.h"

#include <qcorotimer.h>
#include <QElapsedTimer>
#include <QImage>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <chrono>
#include <stdexcept>

namespace velkaro::screens {

namespace {

// The text is stored as UTF-8, so showApplication() decodes what() the same way.
std::runtime_error failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

}  // namespace

Stage::~Stage() {
    // The views go before the root whose providers they use.
    delete m_view.data();
    // Members are destroyed only after this body, in reverse order: the kept tasks, then the scene
    // scope, then the root. Left to that order, the views would outlive the providers.
    delete m_host.current();
}

QCoro::Task<> Stage::openRoot(DemoOptions options) {
    m_root = co_await DemoRoot::open(std::move(options));
    m_root->app().snackBars().attachTo(m_engine);
}

QQuickItem* Stage::show(const QUrl& url) {
    if (!m_root) throw failure(QStringLiteral("no demo root to show %1 over").arg(url.toString()));
    // Built by the first show() and reused by later ones, so successive views share one scope.
    if (!m_sceneScope) m_sceneScope = std::make_unique<velkaro::ProviderScope>(m_root->container());
    QQmlComponent component(&m_engine, url);
    auto* context = new QQmlContext(m_engine.rootContext());
    // Installed before create(), because creation already evaluates the view's bindings.
    velkaro::ProviderScope::install(*context, m_sceneScope.get());
    QObject* object = component.create(context);
    auto* item = qobject_cast<QQuickItem*>(object);
    // Reached both when loading failed, where object is null and the delete does nothing, and when
    // the root object is not a QQuickItem. The previous view is still in place at this point.
    if (!item) {
        delete object;
        delete context;
        throw failure(
            QStringLiteral("%1 did not load: %2").arg(url.toString(), component.errorString().trimmed()));
    }
    // The context must live as long as the bindings evaluated in it, so the item owns it.
    context->setParent(item);
    delete m_view.data();
    QQuickItem* content = m_window.contentItem();
    // The parent item gets the view drawn; the QObject parent set next gives the window ownership
    // and puts the view in the tree that findChild() searches. Without the second, lookups could
    // miss it.
    item->setParentItem(content);
    item->setParent(&m_window);
    auto fit = [content, item] { item->setSize(content->size()); };
    // With the item as the context object, both connections end when the view is deleted, so fit
    // never runs on a dead item.
    QObject::connect(content, &QQuickItem::widthChanged, item, fit);
    QObject::connect(content, &QQuickItem::heightChanged, item, fit);
    fit();
    m_view = item;
    return item;
}

QQuickItem* Stage::showApplication() {
    if (!m_root) throw failure(QStringLiteral("no demo root to show the application over"));
    delete m_view.data();
    try {
        return m_root->app().show(m_host, QStringLiteral("Main"));
    } catch (const std::exception& e) {
        throw failure(QStringLiteral("the application's view did not load: ") + QString::fromUtf8(e.what()));
    }
}

QObject* Stage::tryFind(const QString& objectName) const {
    return m_window.findChild<QObject*>(objectName);
}

QObject* Stage::find(const QString& objectName) const {
    if (QObject* object = tryFind(objectName)) return object;
    throw failure(QStringLiteral("no object named %1 on the screen").arg(objectName));
}

QObject* Stage::tryFindClass(const char* className) const {
    const QByteArray suffix(className);
    for (QObject* object : m_window.findChildren<QObject*>()) {
        const QByteArray name(object->metaObject()->className());
        // A bare name or a namespaced one matches: "Panel" finds "Panel" and "app::Panel" but not
        // "SidePanel", since the "::" is part of the suffix.
        if (name == suffix || name.endsWith("::" + suffix)) return object;
    }
    return nullptr;
}

QObject* Stage::findClass(const char* className) const {
    if (QObject* object = tryFindClass(className)) return object;
    throw failure(QStringLiteral("no %1 on the screen").arg(QString::fromLatin1(className)));
}

QVariant Stage::call(QObject* target, const char* method, const QVariantList& args) {
    const QMetaObject* meta = target->metaObject();
    // Method indices run from base class to derived, so going backwards finds the most derived one
    // first. The choice rests on name and argument count alone: if an argument then does not fit,
    // call() throws and tries no other overload.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.name() != method || m.parameterCount() != args.size()) continue;
        // QML functions take and give QVariant; C++ invokables their own types, converted here.
        QVariantList converted = args;
        // Entries beyond the given arguments stay empty, which invoke() takes as absent.
        QGenericArgument a[10];
        for (int p = 0; p < args.size() && p < 10; ++p) {
            const QMetaType type = m.parameterMetaType(p);
            if (type.id() != QMetaType::QVariant && !converted[p].convert(type))
                throw failure(QStringLiteral("%1.%2: argument %3 does not fit")
                                  .arg(QString::fromLatin1(meta->className()), QString::fromLatin1(method))
                                  .arg(p + 1));
            // The entries point into converted, which therefore has to stay alive and unchanged
            // until invoke() returns; the direct connection makes the call finish within it.
            a[p] = type.id() == QMetaType::QVariant ? QGenericArgument("QVariant", &converted[p])
                                                    : QGenericArgument(type.name(), converted[p].data());
        }
        QVariant result;
        const QMetaType returnType = m.returnMetaType();
        bool ok;
        if (returnType.id() == QMetaType::Void) {
            ok = m.invoke(target, Qt::DirectConnection, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8],
                          a[9]);
        } else {
            // A default value of the return type gives the method storage to write into. A void
            // method skips this and call() returns an invalid QVariant.
            result = QVariant(returnType);
            QGenericReturnArgument r(returnType.name(), result.data());
            // A method returning QVariant writes to result itself, not to a value held inside it.
            if (returnType.id() == QMetaType::QVariant) r = Q_RETURN_ARG(QVariant, result);
            ok = m.invoke(target, Qt::DirectConnection, r, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                          a[8], a[9]);
        }
        if (!ok)
            throw failure(QStringLiteral("%1.%2 could not be called")
                              .arg(QString::fromLatin1(meta->className()), QString::fromLatin1(method)));
        return result;
    }
    throw failure(QStringLiteral("%1 has no %2 taking %3 arguments")
                      .arg(QString::fromLatin1(meta->className()), QString::fromLatin1(method))
                      .arg(args.size()));
}

void Stage::set(QObject* target, const char* property, const QVariant& value) {
    // setProperty() also returns false for a property the class does not declare, so a misspelt
    // name throws here.
    if (!target->setProperty(property, value))
        throw failure(
            QStringLiteral("%1.%2 cannot be set")
                .arg(QString::fromLatin1(target->metaObject()->className()), QString::fromLatin1(property)));
}

QCoro::Task<> Stage::waitFor(std::function<bool()> done, QString what, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock: one that already holds returns without sleeping,
    // and one that comes true during the last sleep still counts even if the limit has passed. The
    // parameters are taken by value because the coroutine outlives the call expression.
    while (!done()) {
        if (clock.elapsed() > timeoutMs) throw failure(QStringLiteral("timed out waiting for ") + what);
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
}

QCoro::Task<QObject*> Stage::waitForObject(const char* name, int timeoutMs) {
    // Copied before the first suspension, so the caller's character pointer is not needed
    // afterwards.
    const QString objectName = QString::fromLatin1(name);
    const std::function<bool()> found = [&] { return tryFind(objectName) != nullptr; };
    co_await waitFor(found, objectName, timeoutMs);
    co_return tryFind(objectName);
}

QCoro::Task<> Stage::go(QString location) {
    QObject* router = co_await waitForObject("router");
    // The restored session decides where the router starts; only then is it asked to move.
    const std::function<bool()> started = [router] {
        return !router->property("location").toString().isEmpty();
    };
    const QString starting = QStringLiteral("the router to start");
    co_await waitFor(started, starting);
    // The session's start-up work (renewal, warehouse refresh) is done before anything is driven,
    // so that nothing it changes later resets what a scene sets up.
    if (m_root) {
        AuthNotifier* auth = m_root->container().notifier(authProvider);
        co_await auth->initialized();
    }
    call(router, "go", {location});
    // Only the path is compared, so for "/items?tab=2" the wait ends once the router is at
    // "/items", whatever its query.
    const QString path = location.section(u'?', 0, 0);
    const QString what = QStringLiteral("the router to reach ") + location;
    std::function<bool()> there = [router, path] {
        return router->property("location").toString().section(u'?', 0, 0) == path;
    };
    try {
        co_await waitFor(there, what);
    } catch (const std::exception&) {
        // Replaces the plain timeout text with the place the router really is, which shows a
        // redirect at once.
        throw failure(QStringLiteral("the router went to %1 instead of %2")
                          .arg(router->property("location").toString(), location));
    }
}

QCoro::Task<QImage> Stage::settle(int quietMs, int limitMs) {
    // Settled: two pictures `quietMs` apart are the same (animations run on frames, and frames come
    // slowly on a busy machine, so the clock alone says little). A spinner never settles; the limit
    // then decides.
    QElapsedTimer total;
    total.start();
    QImage last;
    for (;;) {
        // The gap is at least 50 ms. The first picture has only a null one to compare with, so
        // with quietMs 200 the earliest settled result comes after about 400 ms.
        co_await QCoro::sleepFor(std::chrono::milliseconds(qMax(quietMs, 50)));
        QImage now = m_window.grabWindow();
        // The limit is checked after a grab, so a picture is taken even when limitMs is tiny. A
        // null grab never counts as settled, but can be returned at the limit.
        if ((!now.isNull() && now == last) || total.elapsed() > limitMs) co_return now;
        last = std::move(now);
    }
}

void Stage::keep(QCoro::Task<> task) {
    // Finished tasks are not removed; the list grows until the stage is destroyed.
    m_kept.push_back(std::make_unique<QCoro::Task<>>(std::move(task)));
}

}  // namespace velkaro::screens
