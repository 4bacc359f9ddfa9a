#pragma once

// The kitchen display ("/kitchen-kds"): one ticket per pending order of the warehouse, oldest first,
// and "Готово к выдаче". Tickets are rows of a model keyed by the order's id, so a ticket always shows
// its own order's lines and age however the queue moves; an order's age is worked out once, its
// lateness at each redraw. While it is open the device follows the warehouse's orders of other devices.

#include "app/screen_controller.h"
#include "data/sqlite_connection.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

namespace velkaro::kitchen {

class KdsTicketModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the kitchen display")
public:
    enum Role {
        OrderIdRole = Qt::UserRole + 1,
        TableTextRole,
        AgeTextRole,
        LateRole,
        NotesRole,
        LinesRole,
        LoadingRole,
    };

    struct Ticket {
        QString id;
        QString table;
        QString notes;
        QDateTime createdAt;
        QString ageText;
        QVariantList lines;  // each {quantityText, name}
        bool loading = true;
    };

    explicit KdsTicketModel(std::function<QDateTime()> clock, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the tickets to the queue: tickets of orders that left go, new orders get a ticket at
    // their place, and a ticket of an order still queued keeps its lines and age. Returns the ids of
    // the new tickets.
    QStringList setQueue(const Rows& queue);
    void setLines(const QString& orderId, const Rows& lines);
    // Lateness is read again: the next redraw shows it.
    void redraw();
    QString orderIdAt(int row) const;
    const QList<Ticket>& tickets() const { return m_tickets; }

private:
    int rowOf(const QString& id) const;
    std::function<QDateTime()> m_clock;
    QList<Ticket> m_tickets;
};

class KitchenKdsScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(velkaro::kitchen::KdsTicketModel* tickets READ tickets CONSTANT)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit KitchenKdsScreenController(QObject* parent = nullptr);
    ~KitchenKdsScreenController() override;

    int status() const { return m_status; }
    QString error() const { return m_error; }
    KdsTicketModel* tickets() { return &m_model; }

    // The clock for ages and lateness; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // "Готово к выдаче" on a ticket; a second press while the first is written does nothing.
    Q_INVOKABLE void markReady(int row);
    // The view was redrawn for another reason (a change of the window): lateness is read again.
    Q_INVOKABLE void redraw() { m_model.redraw(); }

signals:
    void changed();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refresh();

    std::function<QDateTime()> m_now;
    KdsTicketModel m_model;
    std::vector<vx::Subscription> m_subscriptions;
    int m_status = Loading;
    QString m_error;
    QSet<QString> m_marking;
};

}  // namespace velkaro::kitchen
