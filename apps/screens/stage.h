#pragma once

// The window a screenshot is taken of, and the means to drive what it shows from outside the
// module: objects found by objectName or class, their invokables called, conditions awaited.

#include "app/provider_scope.h"
#include "app/view_host.h"
#include "demo_root.h"

#include <qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QImage;
class QQmlEngine;
class QQuickItem;

namespace velkaro::screens {

class Stage {
public:
    Stage(QQmlEngine& engine, QQuickWindow& window)
        : m_engine(engine), m_window(window), m_host(engine, window) {}
    ~Stage();

    QQuickWindow& window() const { return m_window; }
    DemoRoot& root() const { return *m_root; }
    bool narrow() const { return m_window.width() < 900; }

    // Builds the demo composition root.
    QCoro::Task<> openRoot(DemoOptions options);
    // Shows a QML file of this program as the window's only content, under a provider scope over
    // the demo root. Throws with the component's errors.
    QQuickItem* show(const QUrl& url);
    // Shows the application's root view under the root's own scope.
    QQuickItem* showApplication();

    // The object of that objectName anywhere in the window (popups included); throws when none.
    QObject* find(const QString& objectName) const;
    QObject* tryFind(const QString& objectName) const;
    // The first object whose class name ends with `className`; throws when none.
    QObject* findClass(const char* className) const;
    QObject* tryFindClass(const char* className) const;

    // Calls an invokable (or a QML function) by name; throws when it does not exist.
    static QVariant call(QObject* target, const char* method, const QVariantList& args = {});
    static void set(QObject* target, const char* property, const QVariant& value);

    // Waits until `done` holds, checking every 20 ms; throws "timed out waiting for <what>".
    static QCoro::Task<> waitFor(std::function<bool()> done, QString what, int timeoutMs = 8000);
    // Waits for an object by objectName to appear, and returns it.
    QCoro::Task<QObject*> waitForObject(const char* objectName, int timeoutMs = 8000);
    // Waits for the router to settle, asks it for `location` and waits until it is there.
    QCoro::Task<> go(QString location);
    // Waits until the window shows the same picture twice `quietMs` apart (animations and loads
    // done), at most about `limitMs`, and returns that picture.
    QCoro::Task<QImage> settle(int quietMs, int limitMs);

    // Keeps a running task (a request that waits for the user) alive with the stage.
    void keep(QCoro::Task<> task);

private:
    QQmlEngine& m_engine;
    QQuickWindow& m_window;
    velkaro::ViewHost m_host;
    std::unique_ptr<DemoRoot> m_root;
    std::unique_ptr<velkaro::ProviderScope> m_sceneScope;
    QPointer<QQuickItem> m_view;
    std::vector<std::unique_ptr<QCoro::Task<>>> m_kept;
};

}  // namespace velkaro::screens
