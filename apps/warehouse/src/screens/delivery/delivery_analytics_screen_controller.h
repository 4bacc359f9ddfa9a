#pragma once

// How the selected warehouse's marketplace deliveries went over a period (today, the last week, the
// last month): counts and success rate, goods revenue and fees of delivered orders, the marketplace's
// commission by kind of courier, the warehouse's debt for commission on cash orders, the couriers
// ranked by deliveries and the ten newest orders. Read from the backend at each load; nothing is kept.
// Without a selected warehouse nothing is read.

#include "app/screen_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QVariantList>

#include <functional>

namespace velkaro::delivery::analytics {

// The first moment of a period ("today": local midnight; "week": now − 7 × 24 h; "month": now −
// 30 × 24 h) as the local text the backend is sent, with three digits of milliseconds.
QString periodStart(const QString& period, const QDateTime& now);

struct Summary {
    int total = 0;
    int delivered = 0;
    double revenue = 0, deliveryFees = 0, platformEarning = 0, storeCommission = 0, freelanceCommission = 0;
    QString successRate() const;  // "66.7"; "0" without orders
};
Summary summarize(const QJsonArray& orders);

struct RankEntry {
    QString name;
    QString type;
    int count = 0;
    double earned = 0;
};
// One entry per courier of the delivered orders (orders without one share an entry), most deliveries first.
QList<RankEntry> rankCouriers(const QJsonArray& orders);

QString statusLabel(const QString& status);
QColor statusColor(const QString& status);
QString statusIcon(const QString& status);

// The debt banner by the total debt: level ("high", "medium", "low"; empty: none), text.
struct DebtBanner {
    QString level;
    QString text;
};
DebtBanner debtBanner(double totalDebt);

// Whole som, halves away from zero, no grouping.
QString som(double amount);

}  // namespace velkaro::delivery::analytics

namespace velkaro::delivery {

struct AnalyticsLoad {
    QJsonArray orders;
    QJsonObject debt;
    QString error;  // empty: the orders are the answer
};

class DeliveryAnalyticsScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString period READ period NOTIFY changed)
    Q_PROPERTY(QString periodCaption READ periodCaption NOTIFY changed)
    // The figures as shown: the cards' texts, the banner, the settlements.
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY changed)
    Q_PROPERTY(QVariantList ranking READ ranking NOTIFY changed)
    Q_PROPERTY(QVariantList newest READ newest NOTIFY changed)
public:
    explicit DeliveryAnalyticsScreenController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    QString period() const { return m_period; }
    QString periodCaption() const;
    QVariantMap figures() const;
    QVariantList ranking() const;
    QVariantList newest() const;

    // Chooses "today", "week" or "month" and loads.
    Q_INVOKABLE void selectPeriod(const QString& period);
    // Loads the period again (also pull-to-refresh); `loadEnded` follows.
    Q_INVOKABLE void loadAnalytics();

    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    analytics::Summary summary() const { return m_summary; }
    QJsonObject debt() const { return m_debt; }

signals:
    void changed();
    void loadEnded();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void loaded(quint64 number, const AnalyticsLoad& result);

    bool m_loading = true;
    QString m_period = QStringLiteral("today");
    quint64 m_loadsStarted = 0;
    quint64 m_loadApplied = 0;
    analytics::Summary m_summary;
    QJsonObject m_debt;
    QJsonArray m_newest;
    QList<analytics::RankEntry> m_ranking;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

}  // namespace velkaro::delivery
