#include "screens/delivery/trivo_catalog_model.h"

#include "common/money.h"
#include "screens/common/picked_photos.h"

namespace velkaro::delivery {

namespace {

QString key(const std::optional<QString>& text) {
    return text ? text->toLower() : QString();
}

}  // namespace

QList<TrivoCatalogEntry> trivoCatalogEntries(const QList<Product>& products) {
    QList<TrivoCatalogEntry> entries;
    entries.reserve(products.size());
    for (const Product& p : products) entries.append({p, p.name().toLower(), key(p.barcode()), key(p.sku())});
    return entries;
}

QList<int> trivoFilteredRows(const QList<TrivoCatalogEntry>& entries, const QString& query, bool onlyEnabled) {
    const QString q = query.toLower();
    QList<int> rows;
    rows.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const TrivoCatalogEntry& e = entries.at(i);
        if (onlyEnabled && !e.product.isPublic()) continue;
        if (!q.isEmpty() && !e.nameKey.contains(q) && !e.barcodeKey.contains(q) && !e.skuKey.contains(q)) continue;
        rows.append(i);
    }
    return rows;
}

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

void TrivoCatalogModel::setProducts(const QList<Product>& products) {
    m_entries = trivoCatalogEntries(products);
    refilter();
}

void TrivoCatalogModel::setFilter(const QString& query, bool onlyEnabled) {
    m_query = query;
    m_onlyEnabled = onlyEnabled;
    refilter();
}

void TrivoCatalogModel::setPublic(const QString& productId, bool isPublic) {
    for (TrivoCatalogEntry& e : m_entries) {
        if (e.product.id() != productId) continue;
        e.product = e.product.copyWith({.isPublic = isPublic});
    }
    if (!m_onlyEnabled) {
        // The rows stay; only the switched tile changes.
        for (int r = 0; r < m_rows.size(); ++r)
            if (m_entries.at(m_rows.at(r)).product.id() == productId) emit dataChanged(index(r), index(r));
        return;
    }
    refilter();
}

const Product* TrivoCatalogModel::shownAt(int row) const {
    if (row < 0 || row >= m_rows.size()) return nullptr;
    return &m_entries.at(m_rows.at(row)).product;
}

int TrivoCatalogModel::publicCount() const {
    int n = 0;
    for (const TrivoCatalogEntry& e : m_entries) n += e.product.isPublic() ? 1 : 0;
    return n;
}

QStringList TrivoCatalogModel::loadedIds() const {
    QStringList ids;
    ids.reserve(m_entries.size());
    for (const TrivoCatalogEntry& e : m_entries) ids << e.product.id();
    return ids;
}

void TrivoCatalogModel::refilter() {
    beginResetModel();
    m_rows = trivoFilteredRows(m_entries, m_query, m_onlyEnabled);
    endResetModel();
}

}  // namespace velkaro::delivery
