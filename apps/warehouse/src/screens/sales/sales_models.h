#pragma once

// The rows the point of sale shows: product and service tiles, the cart's lines, and the people of
// the client and executor pickers.

#include "models/cart.h"
#include "models/client.h"
#include "models/employee.h"
#include "models/service.h"
#include "providers/inventory_provider.h"
#include "screens/common/line_rows.h"
#include "screens/common/product_tile_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace velkaro::sales {

// The first user-perceived character of a name in upper case; "?" for an empty name.
QString initialOf(const QString& name);

class SalesProductModel : public velkaro::ProductTiles<FilteredInventory> {
public:
    explicit SalesProductModel(QObject* parent = nullptr);
};

class SalesServiceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PriceTextRole, CategoryRole, HasCategoryRole, PhotoSourceRole };

    explicit SalesServiceModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setServices(QList<Service> services, QString symbol);
    const QList<Service>& services() const { return m_services; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Service> m_services;
    QString m_symbol;
};

// The cart's lines.
class SalesCartLineModel : public velkaro::LineRows<CartItem> {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        IsServiceRole,
        HasExecutorRole,
        ExecutorNameRole,
        PriceTextRole,
        QuantityRole,
        TotalTextRole
    };

    explicit SalesCartLineModel(QObject* parent = nullptr) : LineRows(parent) {}
    void setLines(QList<CartItem> items, QString symbol);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// One person of a picker: a client (phone and debt beside the name) or an employee.
struct PickerPerson {
    QString id;
    QString name;
    QString detail;  // the client's phone, or empty
    QString debt;    // "Долг: 1500.0" while the client owes, else empty
};

PickerPerson pickerPerson(const Client& client);
PickerPerson pickerPerson(const Employee& employee);

class PickerPersonModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, InitialRole, DetailRole, DebtRole };

    explicit PickerPersonModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setPeople(QList<PickerPerson> people);
    const QList<PickerPerson>& people() const { return m_people; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<PickerPerson> m_people;
};

}  // namespace velkaro::sales
