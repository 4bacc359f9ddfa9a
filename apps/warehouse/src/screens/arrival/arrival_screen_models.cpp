#include "screens/arrival/arrival_screen_models.h"

#include "common/number_input.h"
#include "providers/arrival_provider.h"

#include <QLocale>

namespace velkaro::arrival {

QString priceFieldText(double price) {
    QString text = numberFieldText(price);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

QString lineSubtitle(const ArrivalItem& item) {
    if (item.productBarcode() && !item.productBarcode()->isEmpty()) return *item.productBarcode();
    if (item.productSku() && !item.productSku()->isEmpty()) return *item.productSku();
    return {};
}

ArrivalProductModel::ArrivalProductModel(QObject* parent)
    : ProductTiles("costText",
                   [](const Product& p, const QString& symbol) {
                       return formatArrivalAmount(p.costPrice().value_or(0.0), symbol);
                   },
                   parent) {}

void ArrivalLineModel::setLines(QList<ArrivalItem> items, QString symbol) {
    replaceLines(std::move(items), std::move(symbol),
                 [](const ArrivalItem& a, const ArrivalItem& b) { return a.id() == b.id(); });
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
