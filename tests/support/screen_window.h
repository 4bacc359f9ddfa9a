#pragma once

// A view of the module in a window of its own, under a test's provider scope (the view's controllers
// find it through the context, as under the root view). `content` is the QML inside the window; the
// window is kept in `holder`, replacing what it held.

#include "app/provider_scope.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace velkaro::test {

inline QQuickWindow* openInWindow(QQmlEngine& engine, ProviderScope& scope, std::unique_ptr<QObject>& holder,
                                  int width, int height, const QByteArray& content) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Velkaro.App\nWindow { width: " + QByteArray::number(width) +
                          "; height: " + QByteArray::number(height) + "\n" + content + "\n}",
                      QUrl());
    auto* context = new QQmlContext(engine.rootContext(), &engine);
    ProviderScope::install(*context, &scope);
    holder.reset(component.create(context));
    if (!holder) qWarning() << component.errorString();
    auto* window = qobject_cast<QQuickWindow*>(holder.get());
    if (!window) return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) return nullptr;
    return window;
}

}  // namespace velkaro::test
