/*
 * Turns the router's page changes into two requests to the view: build this page, or clear the
 * shown one. The router's signal, the setters and componentComplete() all lead to follow(), which
 * reads the router and hands its page to show(). There it is compared with the location and
 * generation shown last.
 */
#include "routing/page_host_model.h"

#include "routing/router_controller.h"

namespace velkaro::routing {

PageHostModel::PageHostModel(QObject* parent) : QObject(parent) {}

void PageHostModel::setRouter(RouterController* router) {
    if (m_router == router) return;
    if (m_connection) disconnect(m_connection);
    m_router = router;
    if (router) m_connection = connect(router, &RouterController::pageChanged, this, &PageHostModel::follow);
    emit routerChanged();
    // Until the component is complete, shellPages may still hold its default, and following now
    // could request a page meant for the other host.
    if (m_complete) follow();
}

void PageHostModel::setShellPages(bool shellPages) {
    if (m_shellPages == shellPages) return;
    m_shellPages = shellPages;
    emit shellPagesChanged();
    if (m_complete) follow();
}

void PageHostModel::componentComplete() {
    m_complete = true;
    follow();
}

void PageHostModel::follow() {
    if (!m_router) return;
    show(m_router->inShell(), m_router->location(), m_router->generation(), m_router->pageUrl(),
         m_router->pageProperties());
}

void PageHostModel::show(bool inShell, const QString& location, int generation, const QUrl& url,
                         const QVariantMap& properties) {
    if (inShell != m_shellPages) {
        // Without a remembered location, coming back to the same page builds it anew.
        m_shownLocation.clear();
        if (m_showing) {
            m_showing = false;
            emit pageCleared();
        }
        return;
    }
    // A section belongs to its router; a page outside the shell only to its location.
    const bool same = location == m_shownLocation && (!m_shellPages || generation == m_shownGeneration);
    // With /login shown outside the shell, a step from generation 3 to 4 keeps the page; /sales
    // inside the shell is requested again.
    if (same && m_showing) return;
    m_shownLocation = location;
    m_shownGeneration = generation;
    m_showing = true;
    emit pageRequested(url, properties);
}

}  // namespace velkaro::routing
