#pragma once

// Shows one root view of the module at a time in the host's window, sized to it.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

#include <qcorotask.h>

#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;

namespace velkaro {

class ProviderScope;

class ViewHost {
public:
    ViewHost(QQmlEngine& engine, QQuickWindow& window);
    ~ViewHost();

    // Starts compiling qml/<name>.qml, or a file of the module by its address, on the engine's
    // loader thread, so a later show() or page load finds it ready instead of compiling on the
    // UI thread. A show() that comes first waits for that work rather than repeating it.
    void preload(const QString& name);
    void preload(const QUrl& url);

    // Resolves once every preloaded file has compiled or failed to, with the event loop running
    // meanwhile (a show() or page load that comes first waits for that work too, but with the UI
    // thread blocked).
    QCoro::Task<> preloadsCompiled();

    // Replaces what is shown by the module's QML file qml/<name>.qml with the given initial
    // properties, created under `scope` (the controllers inside find their container there).
    // Throws std::runtime_error with the component's errors; the old view then stays.
    QQuickItem* show(const QString& name, const QVariantMap& properties = {}, ProviderScope* scope = nullptr);

    QQuickItem* current() const { return m_current; }
    QQuickWindow& window() const { return m_window; }
    QQmlEngine& engine() const { return m_engine; }

private:
    QQmlEngine& m_engine;
    QQuickWindow& m_window;
    QPointer<QQuickItem> m_current;
    // Held until the first view is up, so the engine keeps what they compiled.
    std::vector<std::unique_ptr<QQmlComponent>> m_preloaded;
};

}  // namespace velkaro
