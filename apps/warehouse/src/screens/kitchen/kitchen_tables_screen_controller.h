#pragma once

// "Столы & QR-коды": the café's tables with their zone and seats, and a printable QR picture for each.
// The list lives with the screen: it starts from six sample tables each time the screen opens, and
// what is added or deleted lasts until the screen is left. Nothing is stored, and the waiter terminal
// keeps its own tables.

#include "app/screen_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace velkaro::kitchen {

struct KitchenTable {
    QString id;
    QString name;
    int seats = 0;
    QString zone;
};

// The six tables a screen starts with.
QList<KitchenTable> sampleTables();

class KitchenTablesScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // id, name, seats, zone, zoneText ("Зона: …"), seatsText ("Мест: …")
    Q_PROPERTY(QVariantList tables READ tables NOTIFY tablesChanged)
    // The zones a new table can be put in: label, value; the first is preselected.
    Q_PROPERTY(QVariantList zones READ zones CONSTANT)
public:
    static constexpr int kDefaultSeats = 4;

    explicit KitchenTablesScreenController(QObject* parent = nullptr);

    QVariantList tables() const;
    QVariantList zones() const;
    const QList<KitchenTable>& list() const { return m_tables; }

    // Appends a table and answers true; false, adding nothing, while the name is empty or the seats
    // are not a whole number (an empty seats field gives 4). The name is trimmed; an unknown zone
    // gives the first one.
    Q_INVOKABLE bool addTable(const QString& name, const QString& seatsText, const QString& zone);
    Q_INVOKABLE void deleteTable(int index);
    // The QR picture prints nothing yet: the message says it was sent.
    Q_INVOKABLE void printQr();

    // Where a new table's id (milliseconds since the epoch) comes from.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void tablesChanged();

protected:
    void attached(vx::ProviderContainer*) override {}

private:
    QList<KitchenTable> m_tables;
    std::function<qint64()> m_clock;
};

}  // namespace velkaro::kitchen
