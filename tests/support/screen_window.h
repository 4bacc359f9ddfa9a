#pragma once

// What view tests share: a view of the module in a window of its own, and finding and tapping its
// items by object name.

#include "app/provider_scope.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace velkaro::test {

// A view in a window under a test's provider scope (the view's controllers find it through the
// context, as under the root view). `content` is the QML inside the window; the window is kept in
// `holder`, replacing what it held.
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

// The first item named `name` under `item` (with `Seen::visible`, the first visible one).
enum class Seen { any, visible };
inline QQuickItem* findItem(QQuickItem* item, const QString& name, Seen seen = Seen::any) {
    if (item->objectName() == name && (seen == Seen::any || item->isVisible())) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name, seen)) return found;
    return nullptr;
}

// Every visible item named `name` under `item`.
inline QList<QQuickItem*> findAll(QQuickItem* item, const QString& name) {
    QList<QQuickItem*> found;
    if (item->objectName() == name && item->isVisible()) found << item;
    for (QQuickItem* child : item->childItems()) found << findAll(child, name);
    return found;
}

// The first item named `name` exists and is visible.
inline bool shown(QQuickItem* root, const QString& name) {
    QQuickItem* item = findItem(root, name);
    return item && item->isVisible();
}

inline void tapMiddle(QQuickWindow* window, QQuickItem* item) {
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
}

// Whether `item` can take a tap: it is in no sheet or dialog, or the one it is in has finished opening
// (a tap during the enter transition can land on the moving sheet). `tree` holds the popups.
inline bool settledForTap(QObject* tree, QQuickItem* item) {
    if (!item) return false;
    for (QObject* popup : tree->findChildren<QObject*>()) {
        if (!popup->inherits("QQuickPopup")) continue;
        // The item the popup shows itself in: its content, header and footer.
        auto* content = popup->property("contentItem").value<QQuickItem*>();
        QQuickItem* frame = content ? content->parentItem() : nullptr;
        if (frame && frame->isAncestorOf(item)) return popup->property("opened").toBool();
    }
    return true;
}

}  // namespace velkaro::test
