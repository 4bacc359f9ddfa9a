#pragma once

// The rows of a dashboard list, each a map of its texts by role name. A new list keeps the delegates
// of the rows that stand in both: a changed row is updated in place, rows are added or removed at the
// end, so unfolding more rows or opening one does not build the list again.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariantMap>

namespace velkaro::dashboard {

class DashboardRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // Every row carries every role; a role a row lacks reads as none.
    explicit DashboardRowsModel(QList<QByteArray> roles, QObject* parent = nullptr);

    void setRows(QList<QVariantMap> rows);
    const QList<QVariantMap>& rows() const { return m_rows; }
    int count() const { return static_cast<int>(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<QString> m_keys;
    QList<QVariantMap> m_rows;
};

}  // namespace velkaro::dashboard
