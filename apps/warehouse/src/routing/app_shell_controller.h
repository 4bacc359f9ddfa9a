#pragma once

#include "app/screen_controller.h"
#include "routing/app_router_provider.h"
#include "routing/nav_model.h"
#include "routing/router_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariantList>

#include <memory>

namespace velkaro::barcode {
class GlobalBarcodeScanner;
}

namespace velkaro::routing {

// The application shell around the section pages: the navigation the role allows (the kitchen list
// in kitchen mode), the layout for the window's width, the user card, sign-out, the delivery badge,
// the update check once, and the keyboard-wedge capture for the shell's window.
class AppShellController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velkaro::routing::RouterController* router READ router WRITE setRouter NOTIFY routerChanged)
    // The shell's item: its window gets the keyboard-wedge capture.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(QString layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY collapsedChanged)
    Q_PROPERTY(bool kitchenMode READ kitchenMode NOTIFY navigationChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY navigationChanged)
    Q_PROPERTY(QVariantList flatItems READ flatItems NOTIFY navigationChanged)
    Q_PROPERTY(QVariantList fixedItems READ fixedItems NOTIFY navigationChanged)
    Q_PROPERTY(QVariantList mobileItems READ mobileItems NOTIFY navigationChanged)
    Q_PROPERTY(QString currentLocation READ currentLocation NOTIFY navigationChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY navigationChanged)
    Q_PROPERTY(QString userSubtitle READ userSubtitle NOTIFY navigationChanged)
    Q_PROPERTY(int pendingDeliveryCount READ pendingDeliveryCount NOTIFY pendingDeliveryCountChanged)
    Q_PROPERTY(QString logoutLabel READ logoutLabel CONSTANT)
public:
    static constexpr int kUpdateCheckDelayMs = 2000;

    explicit AppShellController(QObject* parent = nullptr);
    ~AppShellController() override;

    RouterController* router() const { return m_router; }
    void setRouter(RouterController* router);
    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    qreal width() const { return m_width; }
    void setWidth(qreal width);

    QString layout() const;
    bool collapsed() const { return m_collapsed; }
    bool kitchenMode() const { return m_session.decision.kitchenMode; }
    QVariantList sections() const;
    QVariantList flatItems() const;
    QVariantList fixedItems() const;
    QVariantList mobileItems() const;
    QString currentLocation() const { return m_router ? m_router->location() : QString(); }
    QString userName() const { return userCardName(m_session.employeeName); }
    QString userSubtitle() const { return userCardSubtitle(m_session.roleName, m_session.warehouseName); }
    int pendingDeliveryCount() const { return m_pendingDeliveries; }
    QString logoutLabel() const { return kLogoutLabel; }

    // The sections shown for the session: the kitchen list in kitchen mode.
    QList<NavSection> visibleSections() const;

    Q_INVOKABLE void toggleCollapsed();
    // Replaces the current location with the item's route.
    Q_INVOKABLE void go(const QString& route);
    Q_INVOKABLE void signOut();
    // Mobile camera button: a code read by the camera goes the way of a keyboard scan.
    Q_INVOKABLE void scanWithCamera();

signals:
    void routerChanged();
    void viewChanged();
    void layoutChanged();
    void collapsedChanged();
    void navigationChanged();
    void pendingDeliveryCountChanged();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    // Works in the container of the router it is given (the scope's, in a view).
    void followRouter();
    void setSession(const ShellSession& session);
    void updateScanner();
    QVariantMap itemMap(const NavItem& item) const;

    QPointer<RouterController> m_router;
    QPointer<QQuickItem> m_view;
    vx::Subscription m_sessionSub;
    vx::Subscription m_badgeSub;
    ShellSession m_session;
    int m_pendingDeliveries = 0;
    qreal m_width = 0;
    bool m_collapsed = false;
    bool m_updateCheckScheduled = false;
    QTimer m_updateCheck;
    std::unique_ptr<barcode::GlobalBarcodeScanner> m_scanner;
};

}  // namespace velkaro::routing
