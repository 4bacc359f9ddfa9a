#pragma once

#include "providers/inventory_provider.h"

// The rows the goods receipt screen shows: the catalogue's product tiles and the invoice's lines.

#include "models/arrival.h"
#include "models/product.h"
#include "screens/common/line_rows.h"
#include "screens/common/product_tile_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace velkaro::arrival {

// Under a line's name: its barcode, else its SKU, else nothing.
QString lineSubtitle(const ArrivalItem& item);

class ArrivalProductModel : public velkaro::ProductTiles<FilteredInventory> {
public:
    explicit ArrivalProductModel(QObject* parent = nullptr);
};

// The draft's lines.
class ArrivalLineModel : public velkaro::LineRows<ArrivalItem> {
    Q_OBJECT
public:
    enum Role {
        LineIdRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole,
        QuantityRole,
        CostFieldRole,
        SellingFieldRole,
        TotalTextRole
    };

    explicit ArrivalLineModel(QObject* parent = nullptr) : LineRows(parent) {}
    void setLines(QList<ArrivalItem> items, QString symbol);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

}  // namespace velkaro::arrival
