#pragma once

// The shown rows of the journal as a list model. A new set of rows that starts with the same entries
// in the same order changes only the rows whose texts differ and adds or removes the tail (opening a
// row, "Ещё 10", a refresh of the same journal), so the view keeps its place; any other set replaces
// the rows in one reset.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariantList>

namespace velkaro::reports {

class JournalRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TypeRole,
        TitleRole,
        ItemsTextRole,
        SubtitleRole,
        DebtTextRole,
        AmountTextRole,
        AmountColorRole,
        ColorRole,
        IconRole,
        OpenedRole,
    };

    explicit JournalRowModel(QObject* parent = nullptr);

    // Rows as maps with the role names as keys.
    void setRows(const QVariantList& rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QVariantList m_rows;
};

}  // namespace velkaro::reports
