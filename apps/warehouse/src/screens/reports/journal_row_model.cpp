/*
 * Serves the journal's row maps to a view and tells it of changes in small steps where it can.
 * setRows compares the new rows with the held ones by id and picks between step-by-step signals
 * and a reset. Roles, view names and map keys sit in one table that both data() and roleNames()
 * read, so a new role needs an enum value and a line there.
 */
#include "screens/reports/journal_row_model.h"

#include <QString>

#include <algorithm>

namespace velkaro::reports {

namespace {

QString idOf(const QVariant& row) {
    return row.toMap().value(QStringLiteral("id")).toString();
}

}  // namespace

JournalRowModel::JournalRowModel(QObject* parent) : QAbstractListModel(parent) {}

void JournalRowModel::setRows(const QVariantList& rows) {
    const qsizetype common = std::min(rows.size(), m_rows.size());
    bool samePrefix = true;
    for (qsizetype i = 0; i < common && samePrefix; ++i) samePrefix = idOf(rows[i]) == idOf(m_rows[i]);
    // With either list empty there is nothing to compare, so the first fill is an insert and not a
    // reset.
    if (!samePrefix) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // Changed rows are reported before the length changes, while their indexes fit both lists.
    for (qsizetype i = 0; i < common; ++i) {
        if (rows[i] == m_rows[i]) continue;
        m_rows[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (rows.size() > m_rows.size()) {
        // Both ends are inclusive: growing from 10 rows to 20 announces 10 to 19.
        beginInsertRows({}, int(m_rows.size()), int(rows.size() - 1));
        m_rows.append(rows.mid(m_rows.size()));
        endInsertRows();
    } else if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size() - 1));
        m_rows.resize(rows.size());
        endRemoveRows();
    }
}

int JournalRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

namespace {

// Role, its name in the view, its key in a row's map. "id" and "type" are named apart in the view:
// a delegate cannot declare a property called "id".
struct RoleKey {
    int role;
    const char* name;
    const char* key;
};
constexpr RoleKey kRoles[] = {
    {JournalRowModel::IdRole, "entryId", "id"},
    {JournalRowModel::TypeRole, "entryType", "type"},
    {JournalRowModel::TitleRole, "title", "title"},
    {JournalRowModel::ItemsTextRole, "itemsText", "itemsText"},
    {JournalRowModel::SubtitleRole, "subtitle", "subtitle"},
    {JournalRowModel::DebtTextRole, "debtText", "debtText"},
    {JournalRowModel::AmountTextRole, "amountText", "amountText"},
    {JournalRowModel::AmountColorRole, "amountColor", "amountColor"},
    {JournalRowModel::ColorRole, "color", "color"},
    {JournalRowModel::IconRole, "icon", "icon"},
    {JournalRowModel::OpenedRole, "opened", "opened"},
};

}  // namespace

QVariant JournalRowModel::data(const QModelIndex& index, int role) const {
    // Rejects an index outside the list before it reaches m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    for (const RoleKey& r : kRoles)
        if (r.role == role) return m_rows[index.row()].toMap().value(QLatin1String(r.key));
    return {};
}

QHash<int, QByteArray> JournalRowModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (const RoleKey& r : kRoles) names.insert(r.role, r.name);
    return names;
}

}  // namespace velkaro::reports
