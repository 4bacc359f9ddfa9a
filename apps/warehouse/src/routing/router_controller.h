#pragma once

#include "app_router.h"
#include "provider_scope.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace velkaro::routing {

// The QML file of a screen: a file named after the screen anywhere in the module, or the
// placeholder page while the screen does not exist yet.
QUrl screenUrl(const QString& screen);
QUrl placeholderUrl();

// Runs the current router for the root view: which page to show at the current location, inside
// the shell or not, with which properties; moves on request.
class RouterController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velkaro::routing::ProviderScope* scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString location READ location NOTIFY pageChanged)
    Q_PROPERTY(bool inShell READ inShell NOTIFY pageChanged)
    Q_PROPERTY(QString screen READ screen NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageChanged)
    Q_PROPERTY(QVariantMap pageProperties READ pageProperties NOTIFY pageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY pageChanged)
    // A new number with every router: the section pages of the previous one are not reused.
    Q_PROPERTY(int generation READ generation NOTIFY pageChanged)
public:
    explicit RouterController(QObject* parent = nullptr);
    ~RouterController() override;

    ProviderScope* scope() const { return m_scope; }
    void setScope(ProviderScope* scope);
    // Attaches to a scope directly (tests, and QML once the scope is known).
    void attach(vx::ProviderContainer* container);
    vx::ProviderContainer* container() const { return m_container; }
    AppRouter* router() const { return m_router.get(); }

    QString location() const { return m_router ? m_router->location() : QString(); }
    bool inShell() const { return m_page.inShell; }
    QString screen() const { return m_page.screen; }
    QString title() const { return m_page.title; }
    QUrl pageUrl() const { return m_pageUrl; }
    QVariantMap pageProperties() const { return m_pageProperties; }
    bool hasError() const { return m_router && m_router->error(); }
    int generation() const { return m_router ? int(m_router->generation()) : 0; }

    Q_INVOKABLE void go(const QString& location);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void scopeChanged();
    void pageChanged();

private:
    void setRouter(std::shared_ptr<AppRouter> router);
    void refresh();

    QPointer<ProviderScope> m_scope;
    vx::ProviderContainer* m_container = nullptr;
    vx::Subscription m_routerSub;
    std::shared_ptr<AppRouter> m_router;
    QMetaObject::Connection m_locationConnection;
    PageSetup m_page;
    QUrl m_pageUrl;
    QVariantMap m_pageProperties;
    bool m_complete = false;
};

}  // namespace velkaro::routing
