#pragma once

// The lines of a screen's list (the goods receipt's invoice, the sale's cart), priced in one currency.
// When only values change (the same lines in the same order) the rows are updated in place, so a field
// being typed into on another line keeps its text.

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace velkaro {

template <class Item>
class LineRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<Item>& lines() const { return m_items; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }

protected:
    // `same(a, b)`: whether two items are the same line.
    template <class Same>
    void replaceLines(QList<Item> items, QString symbol, Same same) {
        bool sameRows = items.size() == m_items.size() && symbol == m_symbol;
        for (qsizetype i = 0; sameRows && i < items.size(); ++i) sameRows = same(items[i], m_items[i]);
        if (!sameRows) {
            beginResetModel();
            m_items = std::move(items);
            m_symbol = std::move(symbol);
            endResetModel();
            return;
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i] == m_items[i]) continue;
            m_items[i] = items[i];
            emit this->dataChanged(this->index(int(i)), this->index(int(i)));
        }
    }

    QList<Item> m_items;
    QString m_symbol;
};

}  // namespace velkaro
