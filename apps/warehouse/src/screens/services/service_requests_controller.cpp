/*
 * Keeps two lists of request cards in step with serviceRequestsProvider and sends moves and
 * completions to its notifier. rebuild() makes status, error text and both lists from scratch, out
 * of the provider's state and the ids in m_busy. move() and complete() put an id into m_busy
 * before they start a task, and done() takes it out once the task reports back.
 */
#include "screens/services/service_requests_controller.h"

#include "common/number_input.h"
#include "models/service_request.h"
#include "providers/service_requests_provider.h"
#include "screens/services/services_format.h"

#include <QDesktopServices>

namespace velkaro::services {

ServiceRequestsTabController::ServiceRequestsTabController(QObject* parent) : ScreenController(parent) {}

ServiceRequestsTabController::~ServiceRequestsTabController() = default;

void ServiceRequestsTabController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    m_subscriptions.push_back(
        container->listen(serviceRequestsProvider, [this](const ServiceRequestsState&) { rebuild(); }));
    // Fills the lists from the present state, without waiting for the provider's next change.
    rebuild();
}

void ServiceRequestsTabController::rebuild() {
    if (!m_container) return;
    const ServiceRequestsState state = m_container->read(serviceRequestsProvider);
    // An error wins over the kind of the state: a state with both an error and data reads as
    // Failed, and both lists stay empty.
    m_status = state.hasError() ? Failed : state.kind() == ServiceRequestsState::Kind::Data ? Ready : Loading;
    m_error = state.hasError() ? QStringLiteral("Ошибка: ") + state.errorMessage() : QString();
    m_active.clear();
    m_finished.clear();
    if (m_status == Ready) {
        const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
        for (const ServiceRequest& r : state.value())
            (r.isActive() ? m_active : m_finished).append(requestCard(r, now, m_busy.contains(r.id())));
    }
    emit changed();
}

void ServiceRequestsTabController::move(const QString& requestId, const QString& status) {
    if (!m_container || m_busy.contains(requestId)) return;
    // The "complete" step that requestCard() offers is not one of these, so it is dropped here
    // before the id turns busy; it belongs to complete().
    if (status != request_status::accepted && status != request_status::inProgress &&
        status != request_status::cancelled)
        return;
    m_busy.insert(requestId);
    rebuild();
    ServiceRequestsNotifier* requests = m_container->notifier(serviceRequestsProvider);
    // The result flag is ignored: after success or failure the id must leave m_busy, or the
    // request would take no further move.
    tasks().run(requests->updateStatus(requestId, status), [this, requestId](bool) { done(requestId); });
}

QString ServiceRequestsTabController::complete(const QString& requestId, const QString& notes,
                                               const QString& priceText) {
    // An empty result says only that the price was not refused: a busy request gives it too,
    // though nothing new is started.
    if (!m_container || m_busy.contains(requestId)) return {};
    const NumberReading price = readNumber(priceText, NumberKind::money);
    // Empty text passes as no price, while unreadable text ends here before the id turns busy.
    if (!price.ok() && !price.isEmpty())
        return QStringLiteral("Итоговая цена: ") + numberError(price, NumberKind::money).toLower();
    m_busy.insert(requestId);
    rebuild();
    ServiceRequestsNotifier* requests = m_container->notifier(serviceRequestsProvider);
    tasks().run(requests->complete(requestId, notes.isEmpty() ? std::nullopt : std::optional<QString>(notes),
                                   price.ok() ? std::optional<double>(price.value) : std::nullopt),
                [this, requestId](bool) { done(requestId); });
    return {};
}

void ServiceRequestsTabController::done(const QString& requestId) {
    m_busy.remove(requestId);
    rebuild();
}

void ServiceRequestsTabController::refresh() {
    if (!m_container) return;
    tasks().run(m_container->notifier(serviceRequestsProvider)->load());
}

void ServiceRequestsTabController::callPhone(const QString& phone) {
    const QUrl url = telUrl(phone);
    if (url.isValid() && !url.isEmpty()) (void)QDesktopServices::openUrl(url);
}

}  // namespace velkaro::services
