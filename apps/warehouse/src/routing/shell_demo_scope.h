#pragma once

#include "provider_scope.h"

#include <QtQml/qqmlregistration.h>
#include <QString>

#include <memory>

namespace velkaro::routing {

// A signed-in session for showing the shell on its own (screenshots), in a scope of its own.
// VELKARO_DEMO_ROLE: owner (default), manager, cashier, cook or none; VELKARO_DEMO_KITCHEN=1: kitchen
// mode; VELKARO_DEMO_BADGE: pending deliveries (default 3); VELKARO_DEMO_COLLAPSED=1: the sidebar
// starts collapsed; VELKARO_ROUTE: where to go after opening. "Выйти" signs the demo out.
class ShellDemoScope : public velkaro::routing::ProviderScope {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initialLocation READ initialLocation CONSTANT)
    Q_PROPERTY(bool collapsed READ collapsed CONSTANT)
public:
    explicit ShellDemoScope(QObject* parent = nullptr);
    ~ShellDemoScope() override;

    vx::ProviderContainer* container() const override { return m_container.get(); }
    QString initialLocation() const { return m_initialLocation; }
    bool collapsed() const { return m_collapsed; }

private:
    std::unique_ptr<vx::ProviderContainer> m_container;
    QString m_initialLocation;
    bool m_collapsed = false;
};

}  // namespace velkaro::routing
