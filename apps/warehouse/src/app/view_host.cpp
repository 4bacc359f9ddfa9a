#include "app/view_host.h"

#include "app/provider_scope.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <stdexcept>

namespace velkaro {

QQuickItem* ViewHost::show(const QString& name, const QVariantMap& properties, ProviderScope* scope) {
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Velkaro/App/qml/%1.qml").arg(name)));
    // The view's own context carries its scope; it lives as long as the view.
    auto* context = new QQmlContext(m_engine.rootContext());
    if (scope) ProviderScope::install(*context, scope);
    QObject* object = component.createWithInitialProperties(properties, context);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        delete context;
        throw std::runtime_error(component.errorString().trimmed().toStdString());
    }
    if (m_current) delete m_current.data();
    QQuickItem* content = m_window.contentItem();
    item->setParentItem(content);
    item->setParent(&m_window);
    auto fit = [content, item] { item->setSize(content->size()); };
    QObject::connect(content, &QQuickItem::widthChanged, item, fit);
    QObject::connect(content, &QQuickItem::heightChanged, item, fit);
    fit();
    context->setParent(item);
    m_current = item;
    return item;
}

}  // namespace velkaro
