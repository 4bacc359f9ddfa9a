/*
 * Ties a view's controller to its provider container and gives it one route for navigation, with a
 * replaceable navigator tried before the router.
 */
#include "app/screen_controller.h"

#include "app/error_hooks.h"
#include "app/provider_scope.h"
#include "routing/app_router.h"
#include "routing/app_router_provider.h"

namespace velkaro {

ScreenController::ScreenController(QObject* parent) : QObject(parent) {}

ScreenController::~ScreenController() = default;

void ScreenController::componentComplete() {
    m_complete = true;
    if (m_container) return;  // attached by a test before the view completed
    if (vx::ProviderContainer* container = ProviderScope::containerOf(this)) attach(container);
}

void ScreenController::attach(vx::ProviderContainer* container) {
    if (!container || container == m_container) return;
    // Stored before the hook runs, so attached() can already use m_container and navigate(). If
    // the hook throws, the error is reported and the container stays set; attaching the same one
    // again does not retry.
    m_container = container;
    guarded([&] { attached(container); });
}

void ScreenController::navigate(const QString& location) {
    if (m_navigator) {
        m_navigator(location);
        return;
    }
    if (!m_container) return;
    try {
        if (const auto router = m_container->read(routing::appRouterProvider)) router->go(location);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "cannot navigate to" << location << ":" << e.what();
    }
}

}  // namespace velkaro
