#pragma once

// The rows the write-off screen shows: the catalogue's tiles and the lines being prepared.

#include "models/product.h"
#include "screens/common/product_tile_model.h"
#include "screens/writeoff/write_off_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

namespace velkaro::writeoff {

// Tiles of products already in the list carry a badge (setInList).
class WriteOffProductModel : public velkaro::ProductTiles<QList<Product>> {
public:
    explicit WriteOffProductModel(QObject* parent = nullptr);
};

// The lines. When only values change (same lines in the same order) the rows are updated in place, so
// a comment being typed on one line keeps its field.
class WriteOffLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PhotoRole,
        CostTextRole,
        AmountTextRole,
        QuantityRole,
        ReasonRole,
        CommentRole,
        PhotosRole,
        ValidRole
    };

    explicit WriteOffLineModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setLines(const QList<WriteOffItem>& items, QString symbol, bool structureChanged);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<WriteOffItem> m_items;
    QString m_symbol;
};

}  // namespace velkaro::writeoff
