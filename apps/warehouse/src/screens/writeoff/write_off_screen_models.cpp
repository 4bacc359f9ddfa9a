/*
 * Gives the views their texts and values by role. The line model works on its own copy of the
 * items and the symbol, so an edit made elsewhere shows only after the next setLines. Texts are
 * formatted from that copy each time a view asks, which keeps amount and quantity in step.
 */
#include "screens/writeoff/write_off_screen_models.h"

#include "common/money.h"
#include "screens/common/picked_photos.h"

#include <QVariantList>

namespace velkaro::writeoff {

// A product without a cost price is shown with a cost of 0.
WriteOffProductModel::WriteOffProductModel(QObject* parent)
    : ProductTiles("costText",
                   [](const Product& p, const QString& symbol) { return formatMoney(p.costPrice().value_or(0.0), MoneyFormat::symbolFirst(symbol)); },
                   parent) {}

void WriteOffLineModel::setLines(const QList<WriteOffItem>& items, QString symbol, bool structureChanged) {
    // The size test cannot see one line replaced by another (3 lines before, 3 after), so the
    // caller has to pass structureChanged for that.
    if (structureChanged || items.size() != m_items.size() || symbol != m_symbol) {
        beginResetModel();
        m_items = items;
        m_symbol = std::move(symbol);
        endResetModel();
        return;
    }
    m_items = items;
    // No roles are named, so views reread all of them; an empty list has no first or last index to
    // report.
    if (!m_items.isEmpty()) emit dataChanged(index(0), index(int(m_items.size()) - 1));
}

int WriteOffLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant WriteOffLineModel::data(const QModelIndex& index, int role) const {
    // Also rejects a row past the end, which at() below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const WriteOffItem& item = m_items.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case NameRole:
            return item.product.name();
        case PhotoRole:
            return photoSource(item.product.imageUrl().value_or(QString()));
        case CostTextRole:
            return formatMoney(item.product.costPrice().value_or(0.0), MoneyFormat::symbolFirst(m_symbol)) + QStringLiteral(" / шт");
        case AmountTextRole:
            return formatMoney(item.cost(), MoneyFormat::symbolFirst(m_symbol));
        case QuantityRole:
            return item.quantity;
        case ReasonRole:
            // The reason travels as its position in allWriteOffReasons, or -1 when it is not
            // there.
            return int(allWriteOffReasons().indexOf(item.reason));
        case CommentRole:
            return item.comment;
        case PhotosRole: {
            // One source per photo; an unreadable one is empty and shows the image icon.
            QVariantList sources;
            for (const QString& path : item.photos) sources.append(photoSource(path));
            return sources;
        }
        case ValidRole:
            return item.isValid();
        default:
            return {};
    }
}

QHash<int, QByteArray> WriteOffLineModel::roleNames() const {
    return {{NameRole, "name"},       {PhotoRole, "photoSource"}, {CostTextRole, "costText"},
            {AmountTextRole, "amountText"}, {QuantityRole, "quantity"}, {ReasonRole, "reason"},
            {CommentRole, "comment"}, {PhotosRole, "photos"},     {ValidRole, "valid"}};
}

}  // namespace velkaro::writeoff
