#pragma once

// "Аналитика кухни": the café's headline figures (revenue, food cost with its share, operating
// expenses, net profit), its five best-selling items and its five largest expense groups, over all
// time for the selected warehouse. Loaded when the screen opens and again on a refresh, which keeps
// the figures on screen until the new ones arrive. A load that fails keeps the figures shown.

#include "app/screen_controller.h"
#include "data/kitchen_analytics_repository.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QVariantList>

#include <vector>

namespace velkaro::kitchen {

// An amount as the analytics write it: the symbol, a space and whole units without grouping, a minus
// kept after the symbol ("сом -1500").
QString analyticsAmount(double amount, const QString& symbol);
// Food cost as a share of revenue in per cent; 0 without revenue.
double foodCostShare(double foodCost, double revenue);

struct AnalyticsLoad {
    KitchenFigures figures;
    QString error;  // empty: the figures are the answer
};

class KitchenAnalyticsScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The four figure cards: title, value, color, icon.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // "Популярные блюда": title (the name), subtitle (the portions sold), amount (their revenue).
    Q_PROPERTY(QVariantList topItems READ topItems NOTIFY changed)
    // "Расходы заведения": title (the comment), subtitle (who spent), amount.
    Q_PROPERTY(QVariantList expenseRows READ expenseRows NOTIFY changed)
public:
    explicit KitchenAnalyticsScreenController(QObject* parent = nullptr);
    ~KitchenAnalyticsScreenController() override;

    bool loading() const { return m_loading; }
    QVariantList cards() const;
    QVariantList topItems() const;
    QVariantList expenseRows() const;

    const KitchenFigures& figures() const { return m_figures; }
    double netProfit() const { return m_figures.revenue - m_figures.foodCost - m_figures.expenses; }

    // Reads the figures again (the refresh button, pull-to-refresh); `loadEnded` follows.
    Q_INVOKABLE void loadAnalytics();

signals:
    void changed();
    void loadEnded();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void loaded(quint64 number, const AnalyticsLoad& result);

    bool m_loading = true;
    QString m_symbol;
    KitchenFigures m_figures;
    quint64 m_loadsStarted = 0;
    quint64 m_loadApplied = 0;
    std::vector<vx::Subscription> m_subscriptions;
};

}  // namespace velkaro::kitchen
