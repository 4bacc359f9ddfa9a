#pragma once

// Shows one root view of the module at a time in the host's window, sized to it.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

class QQmlEngine;
class QQuickWindow;

namespace velkaro {

class ProviderScope;

class ViewHost {
public:
    ViewHost(QQmlEngine& engine, QQuickWindow& window) : m_engine(engine), m_window(window) {}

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
};

}  // namespace velkaro
