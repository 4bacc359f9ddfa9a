#pragma once

// The product screen of "/inventory": the count line, the warehouse totals, the category chips with
// the selected category's cost bar, the sort controls and the product cards. It reads the product
// list state and the currency and sets search, category filter and sort; it writes nothing else.

#include "app/screen_controller.h"
#include "screens/inventory/product_list_model.h"
#include "providers/inventory_provider.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <vector>

namespace velkaro::inventory {

class EditProductController;

class InventoryScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool showTotals READ showTotals NOTIFY changed)
    Q_PROPERTY(QString costTotalText READ costTotalText NOTIFY changed)
    Q_PROPERTY(QString sellingTotalText READ sellingTotalText NOTIFY changed)
    Q_PROPERTY(QString profitTotalText READ profitTotalText NOTIFY changed)
    Q_PROPERTY(QString totalMarginText READ totalMarginText NOTIFY changed)
    Q_PROPERTY(int categoriesStatus READ categoriesStatus NOTIFY changed)
    Q_PROPERTY(QString categoriesError READ categoriesError NOTIFY changed)
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY changed)
    Q_PROPERTY(bool showCategoryBar READ showCategoryBar NOTIFY changed)
    Q_PROPERTY(QString categoryBarTitle READ categoryBarTitle NOTIFY changed)
    Q_PROPERTY(QString categoryBarCost READ categoryBarCost NOTIFY changed)
    Q_PROPERTY(QString categoryBarSelling READ categoryBarSelling NOTIFY changed)
    Q_PROPERTY(QString categoryBarProfit READ categoryBarProfit NOTIFY changed)
    Q_PROPERTY(QVariantList sortChips READ sortChips NOTIFY changed)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY changed)
    Q_PROPERTY(int listStatus READ listStatus NOTIFY listChanged)
    Q_PROPERTY(QString listError READ listError NOTIFY listChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit InventoryScreenController(QObject* parent = nullptr);
    ~InventoryScreenController() override;

    QString countText() const { return m_countText; }
    bool showTotals() const { return m_showTotals; }
    QString costTotalText() const { return m_costTotalText; }
    QString sellingTotalText() const { return m_sellingTotalText; }
    QString profitTotalText() const { return m_profitTotalText; }
    QString totalMarginText() const { return m_totalMarginText; }
    int categoriesStatus() const { return m_categoriesStatus; }
    QString categoriesError() const { return m_categoriesError; }
    QVariantList categoryChips() const { return m_categoryChips; }
    bool showCategoryBar() const { return m_showCategoryBar; }
    QString categoryBarTitle() const { return m_categoryBarTitle; }
    QString categoryBarCost() const { return m_categoryBarCost; }
    QString categoryBarSelling() const { return m_categoryBarSelling; }
    QString categoryBarProfit() const { return m_categoryBarProfit; }
    QVariantList sortChips() const { return m_sortChips; }
    bool sortAscending() const { return m_sortAscending; }
    int listStatus() const { return m_listStatus; }
    QString listError() const { return m_listError; }
    QString searchQuery() const { return m_searchQuery; }
    QString currencySymbol() const { return m_symbol; }
    QAbstractItemModel* products() { return &m_model; }
    ProductListModel& model() { return m_model; }

    Q_INVOKABLE void setSearchQuery(const QString& text);
    Q_INVOKABLE void selectCategory(const QString& categoryId);
    // A tap on a sort chip: the current key reverses the direction, another key becomes current.
    Q_INVOKABLE void tapSort(int field);
    Q_INVOKABLE void toggleSortDirection();
    // The edit sheet's state for the product of a card, owned by this controller.
    Q_INVOKABLE velkaro::inventory::EditProductController* editorFor(int row);
    // A tap on a card: asks the view to open the edit sheet for it.
    Q_INVOKABLE void openProduct(int row);

signals:
    void changed();
    // Apart from `changed`, so a keystroke does not rebuild the chips and totals in the view.
    void listChanged();
    void searchQueryChanged();
    void editRequested(velkaro::inventory::EditProductController* editor);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refreshHeader();
    void refreshList();

    std::vector<vx::Subscription> m_subscriptions;
    ProductListModel m_model;

    QString m_countText;
    bool m_showTotals = false;
    QString m_costTotalText, m_sellingTotalText, m_profitTotalText, m_totalMarginText;
    int m_categoriesStatus = Loading;
    QString m_categoriesError;
    QVariantList m_categoryChips;
    bool m_showCategoryBar = false;
    QString m_categoryBarTitle, m_categoryBarCost, m_categoryBarSelling, m_categoryBarProfit;
    QVariantList m_sortChips;
    bool m_sortAscending = true;
    int m_listStatus = Loading;
    QString m_listError;
    QString m_searchQuery;
    QString m_symbol;
    QPointer<EditProductController> m_editor;
};

}  // namespace velkaro::inventory
