#include "screens/inventory/product_list_model.h"

#include "common/money.h"
#include "screens/common/picked_photos.h"
#include "screens/inventory/inventory_format.h"

#include <cstdlib>
#include <vector>

namespace velkaro::inventory {

ProductListModel::ProductListModel(QObject* parent) : QAbstractListModel(parent) {}

namespace {

// Everything a card shows of a product is equal (the times are not shown).
bool sameCard(const Product& a, const Product& b) {
    const Product::Data& x = a.data();
    const Product::Data& y = b.data();
    if (&x == &y) return true;  // copies of one record
    return x.id == y.id && x.name == y.name && x.sku == y.sku && x.barcode == y.barcode &&
           x.categoryId == y.categoryId && x.sellingPrice == y.sellingPrice && x.costPrice == y.costPrice &&
           x.quantity == y.quantity && x.minStock == y.minStock && x.unit == y.unit &&
           x.imageUrl == y.imageUrl && x.criticalMin == y.criticalMin && x.maxStock == y.maxStock &&
           x.soldLast30Days == y.soldLast30Days && x.description == y.description &&
           x.b2cPrice == y.b2cPrice && x.isPublic == y.isPublic && x.productType == y.productType;
}

}  // namespace

// Past this many rows removed and inserted (a search typed or cleared, not a product added or gone) the
// new list is told in place instead: a view makes a new delegate for every row inserted or moved into
// sight, while a row told as changed keeps its delegate and only takes the new card's texts.
constexpr qsizetype kMaxToldRows = 8;

// Pairs the rows both lists share, in one pass over each: the longer list is walked against the shorter,
// whose ids are hashed once a row is not the next one of the shorter (so the same rows need no hash).
// Fails when a shared product moved against another (a different order) or on too many rows told, as
// soon as that is certain: every row of the longer list passed without a pair is told, and so at least
// the difference in size (a search typed or cleared fails here before any id is hashed).
bool ProductListModel::diff(const FilteredInventory& from, const FilteredInventory& to,
                            std::vector<Step>& steps) {
    if (std::abs(from.size() - to.size()) > kMaxToldRows) return false;
    const bool fromShorter = from.size() <= to.size();
    const FilteredInventory& shorter = fromShorter ? from : to;
    const FilteredInventory& longer = fromShorter ? to : from;
    QHash<QString, qsizetype> at;

    qsizetype told = 0;  // rows removed and inserted
    qsizetype unpaired = 0;  // rows of the longer list passed without a pair
    qsizetype nextShort = 0;  // the first row of the shorter list not yet passed
    qsizetype nextLong = 0;   // the row of the longer list after the last paired
    const auto pair = [&](qsizetype s, qsizetype l) {
        const qsizetype shortOnly = s - nextShort;
        const qsizetype longOnly = l - nextLong;
        if (shortOnly == 0 && longOnly == 0 && !steps.empty()) {
            ++steps.back().kept;
        } else {
            Step step{fromShorter ? shortOnly : longOnly, fromShorter ? longOnly : shortOnly, 1};
            told += step.removed + step.inserted;
            steps.push_back(step);
        }
        nextShort = s + 1;
        nextLong = l + 1;
    };
    for (qsizetype l = 0; l < longer.size(); ++l) {
        const QString& id = longer.at(l).id();
        if (nextShort < shorter.size() && shorter.at(nextShort).id() == id) {
            pair(nextShort, l);
            continue;
        }
        if (at.isEmpty() && !shorter.isEmpty()) {
            at.reserve(shorter.size());
            for (qsizetype i = 0; i < shorter.size(); ++i) at.insert(shorter.at(i).id(), i);
        }
        const auto it = at.constFind(id);
        if (it == at.cend()) {  // only in the longer list
            if (++unpaired > kMaxToldRows) return false;
            continue;
        }
        if (*it < nextShort) return false;  // paired out of order
        pair(*it, l);
        if (told > kMaxToldRows) return false;
    }
    const qsizetype shortOnly = shorter.size() - nextShort;
    const qsizetype longOnly = longer.size() - nextLong;
    if (shortOnly > 0 || longOnly > 0) {
        steps.push_back({fromShorter ? shortOnly : longOnly, fromShorter ? longOnly : shortOnly, 0});
        told += shortOnly + longOnly;
    }
    return told <= kMaxToldRows;
}

void ProductListModel::setList(FilteredInventory list, QHash<QString, QString> categoryNames,
                               QString symbol) {
    std::vector<Step> steps;
    if ((list.size() > 0 || m_list.size() > 0) && categoryNames == m_categoryNames && symbol == m_symbol &&
        diff(m_list, list, steps)) {
        applySteps(std::move(list), steps);
        return;
    }
    replaceInPlace(std::move(list), std::move(categoryNames), std::move(symbol));
}

void ProductListModel::replaceInPlace(FilteredInventory list, QHash<QString, QString> categoryNames,
                                      QString symbol) {
    const bool everyCard = categoryNames != m_categoryNames || symbol != m_symbol;
    // A row reads its old card until its change is told, as while steps are told.
    const qsizetype common = std::min(m_list.size(), list.size());
    const qsizetype before = m_list.size();
    const qsizetype after = list.size();
    m_previous = std::move(m_list);
    m_list = std::move(list);
    m_previousAt = 0;
    m_rows = before;
    const auto takeCards = [&] {
        m_categoryNames = std::move(categoryNames);
        m_symbol = std::move(symbol);
    };
    if (after < before) {
        m_splitAt = 0;  // every row the old one while the rows at the end go
        beginRemoveRows({}, int(common), int(before - 1));
        m_rows = common;
        endRemoveRows();
        m_splitAt = -1;
        takeCards();
        tellChanged(common, everyCard);
    } else {
        m_splitAt = common;  // the rows both have are the new ones before the rows at the end come
        m_previousAt = common;
        takeCards();
        tellChanged(common, everyCard);
        if (after > before) {
            beginInsertRows({}, int(common), int(after - 1));
            m_splitAt = -1;
            endInsertRows();
        }
        m_splitAt = -1;
    }
    m_previous = {};
}

// Tells the first `common` rows that now show another card than m_previous's, as runs; past a few runs
// one change spans them all.
void ProductListModel::tellChanged(qsizetype common, bool everyCard) {
    if (common == 0) return;
    if (everyCard) {
        emit dataChanged(index(0), index(int(common - 1)));
        return;
    }
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype row = 0; row < common; ++row) {
        if (sameCard(m_previous.at(row), m_list.at(row))) continue;
        if (!runs.empty() && runs.back().second == row - 1)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    if (runs.size() > 64) runs = {{runs.front().first, runs.back().second}};
    for (const auto& [first, last] : runs) emit dataChanged(index(int(first)), index(int(last)));
}

void ProductListModel::applySteps(FilteredInventory list, const std::vector<Step>& steps) {
    // The rows of both lists while the ranges are told, so a view reading in between sees each step.
    m_previous = std::move(m_list);
    m_list = std::move(list);
    m_splitAt = 0;
    m_previousAt = 0;
    m_rows = m_previous.size();
    std::vector<qsizetype> changed;
    for (const Step& step : steps) {
        if (step.removed > 0) {
            beginRemoveRows({}, int(m_splitAt), int(m_splitAt + step.removed - 1));
            m_previousAt += step.removed;
            m_rows -= step.removed;
            endRemoveRows();
        }
        if (step.inserted > 0) {
            beginInsertRows({}, int(m_splitAt), int(m_splitAt + step.inserted - 1));
            m_splitAt += step.inserted;
            m_rows += step.inserted;
            endInsertRows();
        }
        for (qsizetype k = 0; k < step.kept; ++k)
            if (!sameCard(m_list.at(m_splitAt + k), m_previous.at(m_previousAt + k)))
                changed.push_back(m_splitAt + k);
        m_splitAt += step.kept;
        m_previousAt += step.kept;
    }
    m_splitAt = -1;
    m_previous = {};
    // The cards shared by both lists that show something else now.
    for (size_t k = 0; k < changed.size();) {
        size_t end = k;
        while (end + 1 < changed.size() && changed[end + 1] == changed[end] + 1) ++end;
        emit dataChanged(index(int(changed[k])), index(int(changed[end])));
        k = end + 1;
    }
}

const Product& ProductListModel::productAt(qsizetype row) const {
    if (m_splitAt < 0 || row < m_splitAt) return m_list.at(row);
    return m_previous.at(m_previousAt + row - m_splitAt);
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(m_splitAt < 0 ? m_list.size() : m_rows);
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Product& p = productAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case NameRole:
            return p.name();
        case IdRole:
            return p.id();
        case BarcodeRole:
            return p.barcode().value_or(QString());
        case CategoryNameRole:
            return m_categoryNames.value(p.categoryId(), QStringLiteral("Без категории"));
        case PriceTextRole:
            return formatMoney(p.sellingPrice(), MoneyFormat::symbolFirst(m_symbol));
        case CostTextRole:
            return p.costPrice() ? QStringLiteral("Закуп: ") + formatMoney(*p.costPrice(), MoneyFormat::symbolFirst(m_symbol)) : QString();
        case BadgeTextRole:
            return stockBadge(p);
        case ZoneColorRole:
            return zoneColor(p.stockZone());
        case MarginTextRole:
            return marginText(p);
        case MarginGoodRole:
            return isMarginGood(p);
        case SellingFastRole:
            return isSellingFast(p);
        case SoldTextRole:
            return QStringLiteral("%1/мес").arg(p.soldLast30Days());
        case PhotoSourceRole:
            return photoSource(p.imageUrl().value_or(QString()));
        default:
            return {};
    }
}

QHash<int, QByteArray> ProductListModel::roleNames() const {
    return {{IdRole, "productId"},
            {NameRole, "name"},
            {BarcodeRole, "barcode"},
            {CategoryNameRole, "categoryName"},
            {PriceTextRole, "priceText"},
            {CostTextRole, "costText"},
            {BadgeTextRole, "badgeText"},
            {ZoneColorRole, "zoneColor"},
            {MarginTextRole, "marginText"},
            {MarginGoodRole, "marginGood"},
            {SellingFastRole, "sellingFast"},
            {SoldTextRole, "soldText"},
            {PhotoSourceRole, "photoSource"}};
}

}  // namespace velkaro::inventory
