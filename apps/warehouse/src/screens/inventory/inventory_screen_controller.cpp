/*
 * Turns provider state into the texts, chips and statuses the product screen shows, and turns the
 * user's taps and typing into provider writes. The data runs in a circle: a setter changes a
 * provider, the subscription made on attaching fires, and a refresh reads the providers again and
 * emits a signal. The header refresh covers totals, chips and the category bar, while the list
 * refresh feeds the card model, so a change redoes only the part that depends on it.
 */
#include "screens/inventory/inventory_screen_controller.h"

#include "common/counted_noun.h"
#include "common/money.h"
#include "providers/currency_provider.h"
#include "screens/inventory/edit_product_controller.h"
#include "screens/inventory/inventory_format.h"

#include <QSet>

namespace velkaro::inventory {

InventoryScreenController::InventoryScreenController(QObject* parent) : ScreenController(parent), m_model(this) {}

InventoryScreenController::~InventoryScreenController() = default;

// Dropping the old subscriptions first keeps a second attach from leaving listeners on an earlier
// container. The refreshes at the end fill the first state without waiting for a provider to
// change; they return at once unless m_container is set.
void InventoryScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    const auto header = [this](const auto&) { refreshHeader(); };
    m_subscriptions.push_back(container->listen(inventoryProvider, header));
    // Categories feed both parts: the chips in the header and the category names on the cards.
    m_subscriptions.push_back(container->listen(categoriesProvider, [this](const CategoryListState&) {
        refreshHeader();
        refreshList();
    }));
    m_subscriptions.push_back(container->listen(inventorySelectedCategoryProvider, header));
    m_subscriptions.push_back(container->listen(inventorySortFieldProvider, header));
    m_subscriptions.push_back(container->listen(inventorySortAscProvider, header));
    // A keystroke only refilters the list; the header's totals do not depend on it.
    m_subscriptions.push_back(container->listen(inventorySearchQueryProvider, [this](const QString& query) {
        if (m_searchQuery == query) return;
        m_searchQuery = query;
        emit searchQueryChanged();
    }));
    m_subscriptions.push_back(container->listen(currencyProvider, [this](const AppCurrency&) {
        refreshHeader();
        refreshList();
    }));
    m_subscriptions.push_back(container->listen(filteredInventoryProvider,
                                                [this](const FilteredInventoryState&) { refreshList(); }));
    m_searchQuery = container->read(inventorySearchQueryProvider);
    emit searchQueryChanged();
    refreshHeader();
    refreshList();
}

// Recomputes the whole header from the providers' current values, so it does not matter which of
// them changed.
void InventoryScreenController::refreshHeader() {
    if (!m_container) return;
    vx::ProviderContainer& c = *m_container;
    m_symbol = velkaro::currencySymbol(c.read(currencyProvider));
    const ProductListState list = c.read(inventoryProvider);
    const CategoryListState categories = c.read(categoriesProvider);
    const QString selected = c.read(inventorySelectedCategoryProvider);
    // A reload that still holds the earlier products counts as ready, so the totals stay on screen
    // meanwhile. An error does not, and the products are then taken as empty.
    const bool listReady = list.kind() == ProductListState::Kind::Data ||
                           (list.kind() == ProductListState::Kind::Loading && list.hasValue());
    const QList<Product> products = listReady ? list.value() : QList<Product>();

    if (listReady)
        m_countText = countedNoun(products.size(), nouns::position) + QStringLiteral(" на складе");
    else
        m_countText = list.hasError() ? QStringLiteral("Ошибка загрузки") : QStringLiteral("Загрузка...");

    m_showTotals = listReady;
    // For example, cost 60 and selling 100 give profit 40 and "Маржа 40.0%"; an empty list gives
    // zeros, hidden by m_showTotals.
    const Totals totals = totalsOf(products);
    m_costTotalText = formatMoney(totals.cost, MoneyFormat::symbolFirst(m_symbol));
    m_sellingTotalText = formatMoney(totals.selling, MoneyFormat::symbolFirst(m_symbol));
    m_profitTotalText = formatMoney(totals.profit(), MoneyFormat::symbolFirst(m_symbol));
    m_totalMarginText =
        QStringLiteral("Маржа ") + QString::number(totals.marginPercent(), 'f', 1) + QLatin1Char('%');

    // Chips: "Все", then the categories some product of the warehouse uses, in the list's order.
    m_categoriesStatus = categories.hasError()                                ? Failed
                         : categories.kind() == CategoryListState::Kind::Data ? Ready
                                                                              : Loading;
    m_categoriesError =
        categories.hasError() ? QStringLiteral("Ошибка: ") + categories.errorMessage() : QString();
    m_categoryChips.clear();
    m_categoryChips.append(QVariantMap{{"id", kAllCategories},
                                       {"label", kAllCategories},
                                       {"tooltip", kAllCategories},
                                       {"selected", selected == kAllCategories}});
    QString selectedName;
    if (m_categoriesStatus == Ready) {
        // Stays empty until the list is ready, so until then "Все" is the only chip.
        QSet<QString> used;
        for (const Product& p : products) used.insert(p.categoryId());
        for (const Category& category : categories.value()) {
            // Looked up before unused categories are skipped: a selected category without products
            // gets no chip, but the bar still needs its name.
            if (category.id() == selected) selectedName = category.name();
            if (!used.contains(category.id())) continue;
            QString tooltip = category.name();
            if (listReady) {
                const Totals t = totalsOf(products, category.id());
                tooltip += QStringLiteral("\nЗакупка: ") + formatMoney(t.cost, MoneyFormat::symbolFirst(m_symbol)) +
                           QStringLiteral("\nПродажа: ") + formatMoney(t.selling, MoneyFormat::symbolFirst(m_symbol));
            }
            m_categoryChips.append(QVariantMap{{"id", category.id()},
                                               {"label", category.name()},
                                               {"tooltip", tooltip},
                                               {"selected", selected == category.id()}});
        }
    }

    m_showCategoryBar = m_categoriesStatus == Ready && selected != kAllCategories && listReady;
    // While the bar is hidden its texts keep their last values, so a view has to go by
    // showCategoryBar.
    if (m_showCategoryBar) {
        const Totals t = totalsOf(products, selected);
        m_categoryBarTitle = selectedName + QStringLiteral(" · ") + countedNoun(t.count, nouns::product);
        m_categoryBarCost = QStringLiteral("Закуп: ") + formatMoney(t.cost, MoneyFormat::symbolFirst(m_symbol));
        m_categoryBarSelling = QStringLiteral("Продажа: ") + formatMoney(t.selling, MoneyFormat::symbolFirst(m_symbol));
        m_categoryBarProfit = QStringLiteral("Прибыль: ") + formatMoney(t.profit(), MoneyFormat::symbolFirst(m_symbol));
    }

    const InventorySortField field = c.read(inventorySortFieldProvider);
    m_sortAscending = c.read(inventorySortAscProvider);
    m_sortChips.clear();
    for (InventorySortField f : sortFields())
        m_sortChips.append(QVariantMap{{"field", int(f)}, {"label", sortLabel(f)}, {"selected", f == field}});
    // Emitted once, after every field is set, so a view never reads new totals beside old chips.
    emit changed();
}

// Reads the currency from its provider rather than m_symbol, so it does not depend on the header
// having been refreshed first.
void InventoryScreenController::refreshList() {
    if (!m_container) return;
    const FilteredInventoryState filtered = m_container->read(filteredInventoryProvider);
    const CategoryListState categories = m_container->read(categoriesProvider);
    QHash<QString, QString> names;
    // While the categories load or have failed the map stays empty and the cards show "Без
    // категории". A changed map also makes the model tell every row both lists have as changed.
    if (categories.kind() == CategoryListState::Kind::Data)
        for (const Category& c : categories.value()) names.insert(c.id(), c.name());
    // An error outranks a value still held, and a value outranks loading: refiltering with old
    // rows present stays Ready, while a failure empties the model.
    m_listStatus = filtered.hasError() ? Failed : filtered.hasValue() ? Ready : Loading;
    m_listError = filtered.hasError() ? QStringLiteral("Ошибка: ") + filtered.errorMessage() : QString();
    m_model.setList(filtered.hasValue() && !filtered.hasError() ? filtered.value() : FilteredInventory(),
                    std::move(names), velkaro::currencySymbol(m_container->read(currencyProvider)));
    emit listChanged();
}

// Writes only the provider; m_searchQuery follows through the subscription, which ignores a text
// equal to the one it has.
void InventoryScreenController::setSearchQuery(const QString& text) {
    if (m_container) m_container->setState(inventorySearchQueryProvider, text);
}

void InventoryScreenController::selectCategory(const QString& categoryId) {
    if (m_container) m_container->setState(inventorySelectedCategoryProvider, categoryId);
}

// The number is the "field" of a sort chip and is cast without a range check, so callers must pass
// one of those values. Choosing another key leaves the direction as it was.
void InventoryScreenController::tapSort(int field) {
    if (!m_container) return;
    const auto f = static_cast<InventorySortField>(field);
    if (m_container->read(inventorySortFieldProvider) == f)
        toggleSortDirection();
    else
        m_container->setState(inventorySortFieldProvider, f);
}

void InventoryScreenController::toggleSortDirection() {
    if (m_container)
        m_container->setState(inventorySortAscProvider, !m_container->read(inventorySortAscProvider));
}

// The row counts in the model's current list, so it must come from the cards shown now; one out of
// range gives null. The editor gets the currency symbol of the last header refresh.
EditProductController* InventoryScreenController::editorFor(int row) {
    if (!m_container || row < 0 || row >= m_model.list().size()) return nullptr;
    // One sheet at a time: the previous sheet's state goes (a save it started still finishes).
    if (m_editor) m_editor->deleteLater();
    m_editor = new EditProductController(m_container, m_model.list().at(row), m_symbol, this);
    return m_editor;
}

// A row that is no longer in the list emits nothing, so the view is never asked to open a sheet
// without an editor.
void InventoryScreenController::openProduct(int row) {
    if (EditProductController* editor = editorFor(row)) emit editRequested(editor);
}

}  // namespace velkaro::inventory
