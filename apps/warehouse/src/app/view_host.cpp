#include "app/view_host.h"

#include "app/provider_scope.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <stdexcept>

namespace velkaro {

namespace {

QUrl viewUrl(const QString& name) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Velkaro/App/qml/%1.qml").arg(name));
}

}  // namespace

ViewHost::ViewHost(QQmlEngine& engine, QQuickWindow& window) : m_engine(engine), m_window(window) {}

ViewHost::~ViewHost() = default;

void ViewHost::preload(const QString& name) {
    preload(viewUrl(name));
}

void ViewHost::preload(const QUrl& url) {
    m_preloaded.push_back(std::make_unique<QQmlComponent>(&m_engine, url, QQmlComponent::Asynchronous));
}

QQuickItem* ViewHost::show(const QString& name, const QVariantMap& properties, ProviderScope* scope) {
    // A preloaded file still compiling is finished here, not compiled a second time.
    QQmlComponent component(&m_engine, viewUrl(name));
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
    m_preloaded.clear();
    return item;
}

}  // namespace velkaro
