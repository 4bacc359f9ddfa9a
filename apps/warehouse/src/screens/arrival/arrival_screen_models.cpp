/*
 * Turns products and draft lines into the texts and values the receipt view binds to by role. The
 * controller pushes whole lists in together with the currency symbol, and money texts are
 * formatted when a row is read.
 */
#include "screens/arrival/arrival_screen_models.h"

#include "common/money.h"
#include "common/number_input.h"
#include "providers/arrival_provider.h"

#include <QLocale>

namespace velkaro::arrival {

// A missing and an empty value are treated alike: an empty barcode with SKU "A-1" gives "A-1".
QString lineSubtitle(const ArrivalItem& item) {
    if (item.productBarcode() && !item.productBarcode()->isEmpty()) return *item.productBarcode();
    if (item.productSku() && !item.productSku()->isEmpty()) return *item.productSku();
    return {};
}

ArrivalProductModel::ArrivalProductModel(QObject* parent)
    : ProductTiles("costText",
                   [](const Product& p, const QString& symbol) {
                       // A product without a cost price is shown as costing zero.
                       return formatMoney(p.costPrice().value_or(0.0), MoneyFormat::symbolFirst(symbol));
                   },
                   parent) {}

void ArrivalLineModel::setLines(QList<ArrivalItem> items, QString symbol) {
    // Lines are the same when their ids match, even if quantity or prices differ.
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
            // Prices go out as field text without the currency symbol, since the user edits them
            // and setPrices parses them back.
            return numberFieldText(item.costPrice());
        case SellingFieldRole:
            return numberFieldText(item.sellingPrice());
        case TotalTextRole:
            return formatMoney(item.quantity() * item.costPrice(), MoneyFormat::symbolFirst(m_symbol));
        default:
            return {};
    }
}

QHash<int, QByteArray> ArrivalLineModel::roleNames() const {
    // This map replaces the inherited one, so default names such as "display" are not available to
    // delegates.
    return {{LineIdRole, "lineId"},      {NameRole, "name"},           {SubtitleRole, "subtitle"},
            {QuantityRole, "quantity"},  {CostFieldRole, "costField"}, {SellingFieldRole, "sellingField"},
            {TotalTextRole, "totalText"}};
}

}  // namespace velkaro::arrival
