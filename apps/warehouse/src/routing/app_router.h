#pragma once

#include "routing/redirect.h"
#include "routing/route_location.h"
#include "routing/route_table.h"
#include "state/provider.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace velkaro::routing {

Q_DECLARE_LOGGING_CATEGORY(lcRouting)

// What the page at a location is built with.
struct PageSetup {
    QString screen;
    QString title;
    QVariantMap properties;  // the route's parameters, by the screen's property names
    bool inShell = true;
};
// `selectedWarehouseId` is read at the moment the page is built; the page keeps it.
PageSetup pageFor(const RouteDef& route, const RouteLocation& location,
                 const std::optional<QString>& selectedWarehouseId);

// One router: fixed redirect input, the current location, and the moves between sections. Every
// move replaces the current location. A router is replaced whole when its input changes.
class AppRouter : public QObject {
    Q_OBJECT
public:
    static inline const QString kInitialLocation = QStringLiteral("/dashboard");

    // Opens at the initial location. `generation` tells the pages of one router from the next.
    AppRouter(RedirectInput input, quint64 generation, QObject* parent = nullptr);

    const RedirectInput& input() const { return m_input; }
    quint64 generation() const { return m_generation; }

    // Path and query of the current location.
    const QString& location() const { return m_location; }
    const RouteLocation& current() const { return m_current; }
    // The current route; null while the router shows an error.
    const RouteDef* route() const { return m_route; }
    // Why no page could be shown (too many redirects, no such route).
    const std::optional<QString>& error() const { return m_error; }

    // Goes to a location through the redirect, replacing the current one.
    void go(const QString& location);

signals:
    void locationChanged();

private:
    RedirectInput m_input;
    quint64 m_generation;
    QString m_location;
    RouteLocation m_current;
    const RouteDef* m_route = nullptr;
    std::optional<QString> m_error;
};

// Holds the current router and replaces it only when the redirect input changes.
class AppRouterNotifier : public vx::Notifier<std::shared_ptr<AppRouter>> {
public:
    explicit AppRouterNotifier(const RedirectInput& input);
    void update(const RedirectInput& input);

private:
    quint64 m_generation = 0;
};

}  // namespace velkaro::routing
