#pragma once

// The store's marketplace orders of the selected warehouse: "Сборка" (still to handle) and "История"
// (delivered or cancelled), kept fresh by a realtime channel on the warehouse's orders and a 5 s poll,
// with an alarm when the number of active orders grows, and the store's two status steps. The orders
// are the backend's; nothing is kept locally.

#include "app/screen_controller.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QJsonArray>
#include <QObject>
#include <QTimer>
#include <QVariantList>

namespace velkaro::delivery {

// One load's answer: the orders, or why there are none.
struct OrdersLoad {
    QJsonArray orders;
    QString error;  // empty: the orders are the answer
};

class DeliveryOrdersScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // True from opening until the first load has ended.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList assembly READ assembly NOTIFY changed)
    Q_PROPERTY(QVariantList history READ history NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    // A status step is on its way: the view shows a modal spinner.
    Q_PROPERTY(bool stepping READ stepping NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab WRITE selectTab NOTIFY changed)
public:
    static constexpr int kPollMs = 5000;

    explicit DeliveryOrdersScreenController(QObject* parent = nullptr);
    ~DeliveryOrdersScreenController() override;

    bool loading() const { return m_loading; }
    QVariantList assembly() const { return m_assembly; }
    QVariantList history() const { return m_history; }
    int activeCount() const { return int(m_assembly.size()); }
    bool stepping() const { return m_stepping; }
    int currentTab() const { return m_tab; }
    void selectTab(int tab);

    // Loads the orders again (pull-to-refresh); `done` is emitted when that load has ended.
    Q_INVOKABLE void refresh();
    // The store's step of an order: "assembling" from confirmed, "ready" from assembling or
    // payment_verified. Only the status is sent.
    Q_INVOKABLE void setOrderStatus(const QString& orderId, const QString& status);

    // The orders as loaded, newest first.
    QJsonArray orders() const { return m_orders; }
    void setPollInterval(int ms) { m_poll.setInterval(ms); }

signals:
    void changed();
    // A load ended (whether it changed anything or not).
    void loadEnded();
    // The alarm: the number of active orders grew by `increase` since the previous load.
    void newOrders(int increase);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void load();
    void loaded(quint64 number, const OrdersLoad& result);
    void alarm(int increase);
    void rebuild();

    bool m_loading = true;
    bool m_stepping = false;
    int m_tab = 0;
    int m_lastActive = 0;
    quint64 m_loadsStarted = 0;
    quint64 m_loadApplied = 0;  // number of the newest load whose answer was taken
    QJsonArray m_orders;
    QVariantList m_assembly, m_history;
    QTimer m_poll;
    vx::Subscription m_channel;
};

}  // namespace velkaro::delivery
