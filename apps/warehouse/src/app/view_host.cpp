#include "app/view_host.h"

#include "app/provider_scope.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <coroutine>
#include <stdexcept>

namespace velkaro {

namespace {

QUrl viewUrl(const QString& name) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Velkaro/App/qml/%1.qml").arg(name));
}

// Suspends until `component` no longer compiles or is gone. It resumes from the event loop, not from
// the component's own signal: what runs next may delete the component.
class Compiled {
public:
    explicit Compiled(QQmlComponent* component) : m_component(component) {}
    bool await_ready() const { return !m_component || !m_component->isLoading(); }
    void await_suspend(std::coroutine_handle<> awaiting) {
        m_awaiting = awaiting;
        m_status = QObject::connect(m_component, &QQmlComponent::statusChanged, [this] {
            if (!m_component->isLoading()) resumeLater();
        });
        m_gone = QObject::connect(m_component, &QObject::destroyed, [this] { resumeLater(); });
    }
    void await_resume() const {}

private:
    void resumeLater() {
        QObject::disconnect(m_status);
        QObject::disconnect(m_gone);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [awaiting = m_awaiting] { awaiting.resume(); },
            Qt::QueuedConnection);
    }

    QPointer<QQmlComponent> m_component;
    std::coroutine_handle<> m_awaiting;
    QMetaObject::Connection m_status;
    QMetaObject::Connection m_gone;
};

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
    // By index: what resumes the wait may add to the list or clear it.
    for (size_t i = 0; i < m_preloaded.size(); ++i) co_await Compiled(m_preloaded[i].get());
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
