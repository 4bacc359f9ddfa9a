#include "app/view_host.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <stdexcept>

namespace velkaro {

QQuickItem* ViewHost::show(const QString& name, const QVariantMap& properties) {
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Velkaro/App/qml/%1.qml").arg(name)));
    QObject* object = component.createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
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
    m_current = item;
    return item;
}

}  // namespace velkaro
