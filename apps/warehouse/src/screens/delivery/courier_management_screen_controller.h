#pragma once

// The couriers who deliver for the selected warehouse on the marketplace (linked ones and the store's
// own), the invitations it sent, and adding a courier by phone number. Everything is read and written
// on the backend; nothing is kept locally. Without a warehouse nothing is read or written.

#include "app/screen_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QJsonArray>
#include <QObject>
#include <QVariantList>

#include <functional>

namespace velkaro::delivery {

// One load of both lists; a list that could not be read is left out (and its error kept for the log).
struct CourierLoad {
    std::optional<QJsonArray> couriers;
    std::optional<QJsonArray> invitations;
    QString couriersError, invitationsError;
};

// The courier list: the linked couriers in link order (links without a courier add nothing), then
// the warehouse's own; a courier already listed is not listed again.
QJsonArray mergeCouriers(const QJsonArray& links, const QJsonArray& own);
// What a courier card draws.
QVariantMap courierCard(const QJsonObject& courier, const QString& warehouseId);
// What an invitation card draws.
QVariantMap invitationCard(const QJsonObject& invitation);
// An invitation's time as "05.03.2025 9:07" in local time; empty for none, the text unchanged when it
// is no date.
QString formatInvitationDate(const QString& text);
// The number to send: "+996" and the typed digits without blanks; empty when too short to be one.
QString invitePhone(const QString& typed);
// The message after an invitation: the courier's name and what the backend did.
QString inviteMessage(const QJsonObject& answer);

class CourierManagementScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // The warehouse the route opened the screen for; empty when none is selected.
    Q_PROPERTY(QString warehouseId READ warehouseId WRITE setWarehouseId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList couriers READ couriers NOTIFY changed)
    Q_PROPERTY(QVariantList invitations READ invitations NOTIFY changed)
    Q_PROPERTY(int courierCount READ courierCount NOTIFY changed)
    // Invitations whose status is "pending" (the tab's badge).
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab WRITE selectTab NOTIFY changed)
    // The invite dialog.
    Q_PROPERTY(bool inviteOpen READ inviteOpen NOTIFY inviteChanged)
    Q_PROPERTY(bool inviteBusy READ inviteBusy NOTIFY inviteChanged)
    Q_PROPERTY(QString inviteError READ inviteError NOTIFY inviteChanged)
public:
    explicit CourierManagementScreenController(QObject* parent = nullptr);

    QString warehouseId() const { return m_warehouseId; }
    void setWarehouseId(const QString& id);
    bool loading() const { return m_loading; }
    QVariantList couriers() const { return m_courierCards; }
    QVariantList invitations() const { return m_invitationCards; }
    int courierCount() const { return int(m_couriers.size()); }
    int pendingCount() const;
    int currentTab() const { return m_tab; }
    void selectTab(int tab);
    bool inviteOpen() const { return m_inviteOpen; }
    bool inviteBusy() const { return m_inviteBusy; }
    QString inviteError() const { return m_inviteError; }

    // Both lists again (also pull-to-refresh); `loadEnded` follows.
    Q_INVOKABLE void loadData();
    // Switches one of the warehouse's own couriers off or on.
    Q_INVOKABLE void toggleCourier(const QString& courierId);
    // The text of the removal question for a courier.
    Q_INVOKABLE QString removeQuestion(const QString& courierId) const;
    // Ends the courier's link and lets him go as the warehouse's own courier (after the question).
    Q_INVOKABLE void removeCourier(const QString& courierId);
    Q_INVOKABLE void cancelInvitation(const QString& invitationId);
    Q_INVOKABLE void openInviteDialog();
    Q_INVOKABLE void closeInviteDialog();
    // "Добавить" of the invite dialog.
    Q_INVOKABLE void invite(const QString& phone, const QString& name, const QString& transportType);

    QJsonArray courierRows() const { return m_couriers; }
    QJsonArray invitationRows() const { return m_invitations; }
    // The local time the removal writes as the time the courier left.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void changed();
    void inviteChanged();
    void loadEnded();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void loaded(quint64 number, const CourierLoad& result);
    void writeFailed(const std::exception_ptr& error);
    void rebuild();

    QString m_warehouseId;
    bool m_loading = true;
    int m_tab = 0;
    quint64 m_loadsStarted = 0;
    quint64 m_loadApplied = 0;
    QJsonArray m_couriers, m_invitations;
    QVariantList m_courierCards, m_invitationCards;
    bool m_inviteOpen = false;
    bool m_inviteBusy = false;
    QString m_inviteError;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

}  // namespace velkaro::delivery
