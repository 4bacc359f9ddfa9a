#pragma once

// Shows one root view of the module at a time in the host's window, sized to it.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;

namespace velkaro {

class ProviderScope;

class ViewHost {
public:
    ViewHost(QQmlEngine& engine, QQuickWindow& window);

    // Starts loading the module's QML files qml/<name>.qml (their imports and plug-ins) on the engine's
    // loader thread, so that showing or routing to them later finds them ready. Nothing is created.
    void preload(const QStringList& names);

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
    std::vector<QPointer<QQmlComponent>> m_preloaded;  // owned by the engine, kept for its life
};

}  // namespace velkaro
