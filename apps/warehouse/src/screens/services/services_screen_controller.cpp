/*
 * Gathers the service list, the active request count and the price formatter into the values the
 * screen binds to, and hands out service editors. A change in any of the three providers runs the
 * same refresh(), which reads them all anew. Both ways of opening an editor go through
 * makeEditor(), and editRequested passes the result to the view.
 */
#include "screens/services/services_screen_controller.h"

#include "providers/currency_provider.h"
#include "providers/service_provider.h"
#include "providers/service_requests_provider.h"
#include "screens/services/edit_service_controller.h"
#include "screens/services/services_format.h"

namespace velkaro::services {

ServicesScreenController::ServicesScreenController(QObject* parent) : ScreenController(parent) {}

ServicesScreenController::~ServicesScreenController() = default;

void ServicesScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    // The generic parameter lets one lambda serve three state types; the value is ignored, as
    // refresh() reads the providers itself.
    const auto again = [this](const auto&) { refresh(); };
    m_subscriptions.push_back(container->listen(serviceListProvider, again));
    // Reading the count keeps the request list (and its first load) alive from the screen's start.
    m_subscriptions.push_back(container->listen(activeServiceRequestsCountProvider, again));
    m_subscriptions.push_back(container->listen(priceFormatterProvider, again));
    refresh();
}

void ServicesScreenController::refresh() {
    if (!m_container) return;
    vx::ProviderContainer& c = *m_container;
    const ServiceListState list = c.read(serviceListProvider);
    m_activeRequests = c.read(activeServiceRequestsCountProvider);
    const PriceFormatter format = c.read(priceFormatterProvider);
    m_catalogueStatus = list.hasError() ? Failed : list.kind() == ServiceListState::Kind::Data ? Ready : Loading;
    m_catalogueError = list.hasError() ? QStringLiteral("Ошибка: ") + list.errorMessage() : QString();
    m_services.clear();
    if (m_catalogueStatus == Ready)
        for (const Service& s : list.value()) m_services.append(serviceCard(s, format));
    emit changed();
}

void ServicesScreenController::selectTab(int tab) {
    if (tab < 0 || tab > 1 || tab == m_tab) return;
    m_tab = tab;
    emit tabChanged();
}

// Gives null and leaves the current editor in place when the list is not loaded or the row is out
// of range: with 3 services rows 0 to 2 pass and 3 does not. For a new service the row is not
// looked at.
EditServiceController* ServicesScreenController::makeEditor(int row, bool existing) {
    if (!m_container) return nullptr;
    std::optional<Service> service;
    if (existing) {
        const ServiceListState list = m_container->read(serviceListProvider);
        if (list.kind() != ServiceListState::Kind::Data || row < 0 || row >= list.value().size()) return nullptr;
        service = list.value().at(row);
    }
    // One editor at a time: the previous one goes (a save it started still finishes).
    if (m_editor) m_editor->deleteLater();
    // The parent makes this controller the owner. deleteLater() puts off the previous editor's end
    // until control is back in the event loop, so a call still running on it can finish.
    m_editor = new EditServiceController(m_container, std::move(service), this);
    return m_editor;
}

EditServiceController* ServicesScreenController::editorFor(int row) {
    return makeEditor(row, true);
}

EditServiceController* ServicesScreenController::newEditor() {
    return makeEditor(-1, false);
}

void ServicesScreenController::openService(int row) {
    // A null editor, as for a row no longer in the list, opens nothing.
    if (EditServiceController* editor = editorFor(row)) emit editRequested(editor);
}

void ServicesScreenController::openNewService() {
    if (EditServiceController* editor = newEditor()) emit editRequested(editor);
}

}  // namespace velkaro::services
