#include "screens/arrival/arrival_screen_models.h"

#include "common/number_input.h"
#include "providers/arrival_provider.h"
#include "screens/inventory/picked_photos.h"

#include <QLocale>

namespace velkaro::arrival {

QString priceFieldText(double price) {
    QString text = numberFieldText(price);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

QString stockBadgeText(const Product& product) {
    return QString::number(product.quantity()) + QStringLiteral(" шт");
}

bool isStockOk(const Product& product) {
    return product.quantity() > product.effectiveCriticalMin();
}

QString lineSubtitle(const ArrivalItem& item) {
    if (item.productBarcode() && !item.productBarcode()->isEmpty()) return *item.productBarcode();
    if (item.productSku() && !item.productSku()->isEmpty()) return *item.productSku();
    return {};
}

void ArrivalProductModel::setProducts(FilteredInventory products, QString symbol) {
    beginResetModel();
    m_products = std::move(products);
    m_symbol = std::move(symbol);
    endResetModel();
}

int ArrivalProductModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_products.size());
}

QVariant ArrivalProductModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Product& p = m_products.at(index.row());
    switch (role) {
        case IdRole:
            return p.id();
        case Qt::DisplayRole:
        case NameRole:
            return p.name();
        case CostTextRole:
            return formatArrivalAmount(p.costPrice().value_or(0.0), m_symbol);
        case StockTextRole:
            return stockBadgeText(p);
        case StockOkRole:
            return isStockOk(p);
        case PhotoSourceRole:
            // A path that did not come from this machine's own picks is never read from disk.
            return inventory::photoSource(p.imageUrl().value_or(QString()));
        default:
            return {};
    }
}

QHash<int, QByteArray> ArrivalProductModel::roleNames() const {
    return {{IdRole, "productId"},        {NameRole, "name"},       {CostTextRole, "costText"},
            {StockTextRole, "stockText"}, {StockOkRole, "stockOk"}, {PhotoSourceRole, "photoSource"}};
}

void ArrivalLineModel::setLines(QList<ArrivalItem> items, QString symbol) {
    bool sameRows = items.size() == m_items.size() && symbol == m_symbol;
    for (qsizetype i = 0; sameRows && i < items.size(); ++i) sameRows = items[i].id() == m_items[i].id();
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
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

int ArrivalLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ArrivalLineModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ArrivalItem& item = m_items.at(index.row());
    switch (role) {
        case LineIdRole:
            return item.id();
        case Qt::DisplayRole:
        case NameRole:
            return item.productName();
        case SubtitleRole:
            return lineSubtitle(item);
        case QuantityRole:
            return item.quantity();
        case CostFieldRole:
            return priceFieldText(item.costPrice());
        case SellingFieldRole:
            return priceFieldText(item.sellingPrice());
        case TotalTextRole:
            return formatArrivalAmount(item.quantity() * item.costPrice(), m_symbol);
        default:
            return {};
    }
}

QHash<int, QByteArray> ArrivalLineModel::roleNames() const {
    return {{LineIdRole, "lineId"},      {NameRole, "name"},           {SubtitleRole, "subtitle"},
            {QuantityRole, "quantity"},  {CostFieldRole, "costField"}, {SellingFieldRole, "sellingField"},
            {TotalTextRole, "totalText"}};
}

}  // namespace velkaro::arrival
