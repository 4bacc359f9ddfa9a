#pragma once

#include "app/screen_controller.h"
#include "routing/app_router.h"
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
class RouterController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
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

signals:
    void pageChanged();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void setRouter(std::shared_ptr<AppRouter> router);
    void refresh();

    vx::Subscription m_routerSub;
    std::shared_ptr<AppRouter> m_router;
    QMetaObject::Connection m_locationConnection;
    PageSetup m_page;
    QUrl m_pageUrl;
    QVariantMap m_pageProperties;
};

}  // namespace velkaro::routing
