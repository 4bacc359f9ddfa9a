#include "app/view_host.h"

#include "app/provider_scope.h"
#include "common/wait_list.h"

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

QCoro::Task<> ViewHost::preloadsCompiled() {
    // Resumed from the event loop, not from the component's signal: what runs next may delete it.
    WaitList settled(&m_window);
    // By index: what resumes the wait may add to the list or clear it.
    for (size_t i = 0; i < m_preloaded.size(); ++i) {
        QQmlComponent* component = m_preloaded[i].get();
        if (!component->isLoading()) continue;
        // A preload dropped meanwhile (a view shown) ends the wait as a compiled one does.
        const QMetaObject::Connection status =
            QObject::connect(component, &QQmlComponent::statusChanged, [&settled, component] {
                if (!component->isLoading()) settled.release();
            });
        const QMetaObject::Connection gone =
            QObject::connect(component, &QObject::destroyed, [&settled] { settled.release(); });
        co_await settled.next();
        QObject::disconnect(status);
        QObject::disconnect(gone);
    }
}

QQuickItem* ViewHost::show(const QString& name, const QVariantMap& properties, ProviderScope* scope) {
    // A preloaded file still compiling is finished here, not compiled a second time.
    QQmlComponent component(&m_engine, viewUrl(name));
    // The view's own context carries its scope; it lives as long as the view.
    auto* context = new QQmlContext(m_engine.rootContext());
    if (scope) ProviderScope::install(*context, scope);
    auto fail = [&](QObject* object) {
        delete object;
        delete context;
        throw std::runtime_error(component.errorString().trimmed().toStdString());
    };
    // The view is put in the window before its bindings first run: what asks for its window then
    // (the popup layer the snack bar host lives in, Window.*) must find it, as it is asked only once.
    QObject* object = component.beginCreate(context);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        if (object) component.completeCreate();
        fail(object);
    }
    QQuickItem* content = m_window.contentItem();
    item->setParent(&m_window);
    item->setParentItem(content);
    item->setSize(content->size());
    if (!properties.isEmpty()) component.setInitialProperties(item, properties);
    component.completeCreate();
    if (component.isError()) fail(item);
    if (m_current) delete m_current.data();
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
