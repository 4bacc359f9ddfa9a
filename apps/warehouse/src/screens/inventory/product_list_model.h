#pragma once

// The product cards of the product screen: one row per product of the filtered list. A new list that
// keeps the order of the products both lists share and differs by a few rows (products added or gone)
// is told as ranged row removals and insertions plus the changed cards, so a view keeps its place and
// the delegates of the cards it still shows. Any other new list (a search typed or cleared, another
// order, new category names or currency) is told in place: the rows at the end removed or inserted and
// the rows that show another card now told as changed, so a view keeps the delegates it has and gives
// them the new cards instead of making new ones. Card texts are made only for the rows a view asks for,
// so a search costs the view nothing in proportion to the catalogue.

#include "providers/inventory_provider.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <vector>

namespace velkaro::inventory {

class ProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        BarcodeRole,       // empty when none
        CategoryNameRole,  // "Без категории" when unknown
        PriceTextRole,
        CostTextRole,  // "Закуп: …", empty without a cost price
        BadgeTextRole,
        ZoneColorRole,
        MarginTextRole,
        MarginGoodRole,
        SellingFastRole,
        SoldTextRole,
        PhotoSourceRole,  // a URL to show, empty for the placeholder
    };

    explicit ProductListModel(QObject* parent = nullptr);

    // Category names by id (empty while the categories have no data) and the currency symbol.
    void setList(FilteredInventory list, QHash<QString, QString> categoryNames, QString symbol);
    const FilteredInventory& list() const { return m_list; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // One step of turning the old rows into the new: `removed` old rows go, `inserted` new rows come,
    // then `kept` rows are shared by both.
    struct Step {
        qsizetype removed = 0;
        qsizetype inserted = 0;
        qsizetype kept = 0;
    };
    static bool diff(const FilteredInventory& from, const FilteredInventory& to, std::vector<Step>& steps);
    void applySteps(FilteredInventory list, const std::vector<Step>& steps);
    void replaceInPlace(FilteredInventory list, QHash<QString, QString> categoryNames, QString symbol);
    void tellChanged(qsizetype common, bool everyCard);
    const Product& productAt(qsizetype row) const;

    FilteredInventory m_list;
    // While the steps are told: rows before m_splitAt are m_list's, the rest m_previous's from
    // m_previousAt on, and m_rows is the count.
    FilteredInventory m_previous;
    qsizetype m_splitAt = -1;
    qsizetype m_previousAt = 0;
    qsizetype m_rows = 0;
    QHash<QString, QString> m_categoryNames;
    QString m_symbol;
};

}  // namespace velkaro::inventory
