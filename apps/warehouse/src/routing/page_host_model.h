#pragma once

#include "routing/router_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace velkaro::routing {

// Decides which page instance a PageHost shows: the sections inside the shell, or the pages
// outside it. A section page is built afresh for every location and every new router; a page
// outside the shell survives a new router while its location stays. The view only carries out
// the two requests.
class PageHostModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velkaro::routing::RouterController* router READ router WRITE setRouter NOTIFY routerChanged)
    // True for the host of the shell's sections, false for the host of the pages outside it.
    Q_PROPERTY(bool shellPages READ shellPages WRITE setShellPages NOTIFY shellPagesChanged)
public:
    explicit PageHostModel(QObject* parent = nullptr);

    RouterController* router() const { return m_router; }
    void setRouter(RouterController* router);
    bool shellPages() const { return m_shellPages; }
    void setShellPages(bool shellPages);

    // The router's page is now this one: keeps the shown instance, builds a new one or clears it.
    void show(bool inShell, const QString& location, int generation, const QUrl& url,
              const QVariantMap& properties);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routerChanged();
    void shellPagesChanged();
    // Drop the shown page and build this one in its place.
    void pageRequested(const QUrl& url, const QVariantMap& properties);
    // Show nothing: the router's page belongs to the other host.
    void pageCleared();

private:
    void follow();

    QPointer<RouterController> m_router;
    QMetaObject::Connection m_connection;
    bool m_shellPages = true;
    bool m_complete = false;
    bool m_showing = false;
    QString m_shownLocation;
    int m_shownGeneration = -1;
};

}  // namespace velkaro::routing
