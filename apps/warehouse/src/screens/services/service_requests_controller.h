#pragma once

// The requests tab of the services screen: the loaded requests split into active and finished ones,
// the moves of an active request, its completion and the customer's phone link. A request whose move
// or completion is on its way takes no second one until the answer is in.

#include "app/screen_controller.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QVariantList>

#include <functional>
#include <vector>

namespace velkaro::services {

class ServiceRequestsTabController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList active READ active NOTIFY changed)
    Q_PROPERTY(QVariantList finished READ finished NOTIFY changed)
    // The status colour of work in progress, which the theme has no token for.
    Q_PROPERTY(QColor workColor READ workColor CONSTANT)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit ServiceRequestsTabController(QObject* parent = nullptr);
    ~ServiceRequestsTabController() override;

    int status() const { return m_status; }
    QString error() const { return m_error; }
    QVariantList active() const { return m_active; }
    QVariantList finished() const { return m_finished; }
    static QColor workColor() { return QColor(0x8B5CF6); }
    // Whether a move or completion of the request is on its way.
    bool isBusy(const QString& requestId) const { return m_busy.contains(requestId); }

    // Moves an active request to "accepted", "in_progress" or "cancelled" without asking.
    Q_INVOKABLE void move(const QString& requestId, const QString& status);
    // Completes it with the notes (none when empty, else exactly as typed) and the final price (none
    // when empty). Gives the reason a price text is refused, and then completes nothing.
    Q_INVOKABLE QString complete(const QString& requestId, const QString& notes, const QString& priceText);
    // Loads the list again (the pull of the list).
    Q_INVOKABLE void refresh();
    // Opens the customer's phone in the system's dialler; a failure is ignored.
    Q_INVOKABLE void callPhone(const QString& phone);

    // The clock for the ages; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

signals:
    void changed();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void rebuild();
    void done(const QString& requestId);

    std::vector<vx::Subscription> m_subscriptions;
    int m_status = Loading;
    QString m_error;
    QVariantList m_active, m_finished;
    QSet<QString> m_busy;
    std::function<QDateTime()> m_now;
};

}  // namespace velkaro::services
