/*
 * Brings the stored rows to a new list by position: the surplus tail is cut, differing rows are
 * overwritten, extra ones are appended, each step with its own model signal. Role numbers, roles
 * and keys share one order, so data() and roleNames() agree.
 */
#include "screens/dashboard/dashboard_rows_model.h"

#include <algorithm>
#include <utility>

namespace velkaro::dashboard {

DashboardRowsModel::DashboardRowsModel(QList<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {
    for (const QByteArray& r : m_roles) m_keys.append(QString::fromLatin1(r));
}

void DashboardRowsModel::setRows(QList<QVariantMap> rows) {
    const int before = count();
    const int after = static_cast<int>(rows.size());
    const int common = std::min(before, after);
    // From 5 rows to 3, indexes 3 and 4 go; the 3 left are then compared one by one.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows.resize(after);
        endRemoveRows();
    }
    for (int i = 0; i < common; ++i) {
        if (m_rows[i] == rows[i]) continue;
        m_rows[i] = rows[i];
        emit dataChanged(index(i), index(i));
    }
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_rows.append(rows.mid(before));
        endInsertRows();
    }
    // Sent last, so a handler that reads count gets the new size.
    if (after != before) emit countChanged();
}

int DashboardRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant DashboardRowsModel::data(const QModelIndex& index, int role) const {
    // Undoes the numbering of roleNames(); Qt's built-in roles come out negative and read as an
    // empty value.
    const int k = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= count() || k < 0 || k >= m_keys.size()) return {};
    return m_rows[index.row()].value(m_keys[k]);
}

QHash<int, QByteArray> DashboardRowsModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i) names.insert(Qt::UserRole + 1 + i, m_roles[i]);
    return names;
}

}  // namespace velkaro::dashboard
