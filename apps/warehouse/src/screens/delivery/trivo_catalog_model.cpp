/*
 * Works out which products the catalogue list shows and what their tiles say. m_rows holds
 * positions in the shared, read-only catalogue, so a view row reaches its product through shownAt,
 * and data() formats the texts from there. setCatalogue, setFilter and setPublic change the inputs
 * and end in refilter or, for a flag that cannot move rows, in dataChanged. Positions mean
 * something only for the catalogue they were computed from, so the two have to change together.
 */
#include "screens/delivery/trivo_catalog_model.h"

#include "common/money.h"
#include "screens/common/picked_photos.h"

#include <algorithm>

namespace velkaro::delivery {

std::vector<qsizetype> trivoFilteredRows(const ProductCatalogue& catalogue, const QString& query, bool onlyEnabled,
                                         const std::vector<qsizetype>* within) {
    const QString lower = query.toLower();
    std::vector<qsizetype> rows;
    const auto consider = [&](qsizetype i) {
        if (onlyEnabled && !catalogue.at(i).isPublic()) return;
        if (catalogue.matches(i, lower)) rows.push_back(i);
    };
    if (within) {
        rows.reserve(within->size());
        for (qsizetype i : *within) consider(i);
    } else {
        rows.reserve(size_t(catalogue.size()));
        for (qsizetype i = 0; i < catalogue.size(); ++i) consider(i);
    }
    return rows;
}

// A storefront price of 0 counts as set and is returned; only a missing one falls back to the
// selling price.
double storefrontPrice(const Product& product) {
    return product.b2cPrice().value_or(product.sellingPrice());
}

QString trivoAmountText(double amount) {
    MoneyFormat format = MoneyFormat::symbolLast(QStringLiteral("сом"));
    format.groupSeparator = QChar();
    return formatMoney(amount, format);
}

QString trivoWarehousePriceText(const Product& product) {
    if (!product.b2cPrice() || *product.b2cPrice() == product.sellingPrice()) return {};
    MoneyFormat plain;
    plain.groupSeparator = QChar();
    return QStringLiteral("(склад: ") + formatMoney(product.sellingPrice(), plain) + QLatin1Char(')');
}

int TrivoCatalogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TrivoCatalogModel::data(const QModelIndex& index, int role) const {
    const Product* p = shownAt(index.row());
    if (!p) return {};
    switch (role) {
    case NameRole: return p->name();
    case PriceTextRole: return trivoAmountText(storefrontPrice(*p));
    case WarehousePriceRole: return trivoWarehousePriceText(*p);
    case QuantityTextRole: return QString::number(p->quantity()) + QLatin1Char(' ') + p->unit();
    case PhotoRole: return photoSource(p->imageUrl().value_or(QString()));
    case PublicRole: return p->isPublic();
    default: return {};
    }
}

QHash<int, QByteArray> TrivoCatalogModel::roleNames() const {
    return {{NameRole, "name"},
            {PriceTextRole, "priceText"},
            {WarehousePriceRole, "warehousePriceText"},
            {QuantityTextRole, "quantityText"},
            {PhotoRole, "photo"},
            {PublicRole, "isPublic"}};
}

void TrivoCatalogModel::setCatalogue(std::shared_ptr<const ProductCatalogue> catalogue) {
    m_catalogue = std::move(catalogue);
    // The old rows index the replaced catalogue, so they cannot be narrowed; the query and chip
    // set earlier still apply.
    refilter(false);
}

void TrivoCatalogModel::setFilter(const QString& query, bool onlyEnabled) {
    const QString lower = query.toLower();
    // Typing on: only the rows the shorter query let through can still match.
    const bool narrowing = onlyEnabled == m_onlyEnabled && lower.contains(m_query);
    // Going from "co" to "col" narrows; going from "col" to "co", or changing the chip, looks at
    // the whole catalogue again, since rows dropped earlier may return.
    m_query = lower;
    m_onlyEnabled = onlyEnabled;
    refilter(narrowing);
}

void TrivoCatalogModel::setPublic(const QString& productId, bool isPublic) {
    if (!m_catalogue) return;
    QList<Product> products = m_catalogue->products();
    std::vector<qsizetype> changed;
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (products.at(i).id() != productId) continue;
        products[i] = products.at(i).copyWith({.isPublic = isPublic});
        changed.push_back(i);
    }
    if (changed.empty()) return;
    m_catalogue = std::make_shared<const ProductCatalogue>(m_catalogue, std::move(products), changed);
    // The flag plays no part in the text search and the copied list keeps its order, so m_rows
    // stays valid. Positions in changed were added in ascending order, which the binary search
    // relies on.
    if (!m_onlyEnabled) {
        // The rows stay; only the switched tile changes.
        for (size_t r = 0; r < m_rows.size(); ++r)
            if (std::binary_search(changed.begin(), changed.end(), m_rows[r]))
                emit dataChanged(index(int(r)), index(int(r)));
        return;
    }
    // A product just switched on may be missing from m_rows, so the whole catalogue is walked.
    refilter(false);
}

// The pointer leads into the current catalogue and may dangle once setCatalogue or setPublic
// replaces it; copy whatever is needed later.
const Product* TrivoCatalogModel::shownAt(int row) const {
    if (row < 0 || size_t(row) >= m_rows.size()) return nullptr;
    return &m_catalogue->at(m_rows[size_t(row)]);
}

int TrivoCatalogModel::publicCount() const {
    int n = 0;
    if (m_catalogue)
        for (const Product& p : m_catalogue->products()) n += p.isPublic() ? 1 : 0;
    return n;
}

QStringList TrivoCatalogModel::loadedIds() const {
    QStringList ids;
    if (!m_catalogue) return ids;
    ids.reserve(m_catalogue->size());
    for (const Product& p : m_catalogue->products()) ids << p.id();
    return ids;
}

// The filter builds a fresh vector before the assignment, so m_rows can be both the source and the
// target.
void TrivoCatalogModel::refilter(bool narrowing) {
    beginResetModel();
    if (!m_catalogue)
        m_rows.clear();
    else
        m_rows = trivoFilteredRows(*m_catalogue, m_query, m_onlyEnabled, narrowing ? &m_rows : nullptr);
    endResetModel();
}

}  // namespace velkaro::delivery
