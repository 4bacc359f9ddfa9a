/*
 * Builds the rows and chips of a menu screen from three providers (dishes, categories, currency)
 * and a local search query and category. A provider delivery, a new search text or a category
 * choice ends in refresh(), which reads the providers again, recomputes the stored state and emits
 * changed(). Row numbers passed in by the view index the filtered list, so they hold for the rows
 * last computed. Toggling writes through the repository in a background task, and editing hands
 * out a controller object owned by the screen.
 */
#include "screens/kitchen/kitchen_menu_screen_controller.h"

#include "common/error_text.h"
#include "data/inventory_repository.h"
#include "providers/currency_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "providers/kitchen_dishes_provider.h"
#include "screens/kitchen/dish_editor_controller.h"
#include "screens/kitchen/kitchen_menu_rules.h"

#include <exception>

namespace velkaro::kitchen {

namespace {

using DishListState = vx::AsyncValue<QList<Product>>;

// The arguments are taken by value because a coroutine keeps its own copies in its frame: the
// repository and the id must outlive the caller while the write is suspended. An exception ends
// here as a log line and does not reach the task runner.
QCoro::Task<> writeAvailability(std::shared_ptr<InventoryRepository> repository, QString dishId, bool isPublic) {
    try {
        co_await repository->setProductPublic(dishId, isPublic);
    } catch (const std::exception& e) {
        // The list is not delivered again, so the switch keeps showing the stored state.
        qCWarning(lcKitchenMenu).noquote() << QStringLiteral("Error toggling availability: ") + errorText(e);
    }
}

}  // namespace

KitchenMenuScreenController::KitchenMenuScreenController(QObject* parent) : ScreenController(parent) {}

KitchenMenuScreenController::~KitchenMenuScreenController() = default;

// Clearing first keeps a repeated attach from holding two sets of subscriptions. The closing
// refresh() fills the state from what the providers hold now, without waiting for a delivery.
void KitchenMenuScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    const auto refreshAll = [this](const auto&) { refresh(); };
    m_subscriptions.push_back(container->listen(kitchenDishesProvider, refreshAll));
    m_subscriptions.push_back(container->listen(categoriesProvider, refreshAll));
    m_subscriptions.push_back(container->listen(currencyProvider, refreshAll));
    refresh();
}

// Recomputes from scratch rather than patching, so callers can change one input and call it in
// whatever order. Before a container is attached it does nothing.
void KitchenMenuScreenController::refresh() {
    if (!m_container) return;
    vx::ProviderContainer& c = *m_container;
    m_symbol = velkaro::currencySymbol(c.read(currencyProvider));
    const DishListState dishes = c.read(kitchenDishesProvider);
    const CategoryListState categories = c.read(categoriesProvider);

    // An error is tested first, so it wins over whatever else the state carries.
    m_listStatus = dishes.hasError() ? Failed : dishes.kind() == DishListState::Kind::Data ? Ready : Loading;
    m_listError = dishes.hasError() ? QStringLiteral("Ошибка: ") + dishes.errorMessage() : QString();
    // This asks for a value, not for the Data kind, so a state that holds a value under another
    // kind still fills the rows while the status reads Loading.
    const bool listed = dishes.hasValue() && !dishes.hasError();
    m_shown = listed ? filterDishes(dishes.value(), m_query, m_category) : QList<Product>();

    m_chipsStatus = categories.hasError()                                ? Failed
                    : categories.kind() == CategoryListState::Kind::Data ? Ready
                                                                         : Loading;
    m_chips.clear();
    if (m_chipsStatus == Ready) {
        // Its empty id is what selectCategory() takes as no category, so tapping this chip lifts
        // the filter.
        m_chips << QVariantMap{{"id", QString()}, {"label", QStringLiteral("Все блюда")}, {"selected", !m_category}};
        // No category chips until the dishes have arrived: only the categories they use get one.
        if (dishes.hasValue())
            for (const Category& category : dishCategories(categories.value(), dishes.value()))
                m_chips << QVariantMap{{"id", category.id()},
                                       {"label", category.name()},
                                       {"selected", m_category == category.id()}};
    }
    emit changed();
}

// Rows keep the order of m_shown, which is what shownAt() indexes. A dish without a picture gets
// an empty photoUrl.
QVariantList KitchenMenuScreenController::dishes() const {
    QVariantList out;
    out.reserve(m_shown.size());
    for (const Product& dish : m_shown)
        out << QVariantMap{{"id", dish.id()},
                           {"name", dish.name()},
                           {"priceText", dishPriceText(dish.sellingPrice(), m_symbol)},
                           {"photoUrl", dish.imageUrl().value_or(QString())},
                           {"isPublic", dish.isPublic()}};
    return out;
}

// The raw text is kept for the field and the normalised query for filtering, so the field does not
// lose a blank just typed.
void KitchenMenuScreenController::setSearchText(const QString& text) {
    if (m_searchText == text) return;
    m_searchText = text;
    m_query = menuQuery(text);
    refresh();
}

void KitchenMenuScreenController::selectCategory(const QString& categoryId) {
    // A tap on the chosen category's chip deselects it.
    if (categoryId.isEmpty() || m_category == categoryId)
        m_category.reset();
    else
        m_category = categoryId;
    refresh();
}

// Returns a copy, so the dish stays valid when a refresh replaces m_shown. With three rows, 0 to 2
// give a dish; -1 and 3 give none.
std::optional<Product> KitchenMenuScreenController::shownAt(int row) const {
    if (row < 0 || row >= m_shown.size()) return std::nullopt;
    return m_shown.at(row);
}

// The new value is the opposite of the flag in the row as last computed.
void KitchenMenuScreenController::toggleAvailability(int row) {
    const std::optional<Product> dish = shownAt(row);
    if (!dish || !m_container) return;
    // No refresh by hand: the local write makes the dish list deliver again.
    tasks().run(writeAvailability(m_container->read(inventoryRepositoryProvider), dish->id(), !dish->isPublic()));
}

// A negative row passes with no dish, which means a new one; a row past the end gives nullptr and
// leaves the current editor in place.
EditDishController* KitchenMenuScreenController::editorFor(int row) {
    if (!m_container) return nullptr;
    const std::optional<Product> dish = shownAt(row);
    if (row >= 0 && !dish) return nullptr;
    // One sheet at a time: the previous sheet's state goes (a save it started still finishes).
    if (m_editor) m_editor->deleteLater();
    // The screen is the QObject parent and so deletes the editor at the latest with itself; the
    // QPointer turns null if the editor is destroyed earlier.
    m_editor = new EditDishController(m_container, dish, m_symbol, this);
    return m_editor;
}

void KitchenMenuScreenController::editDish(int row) {
    if (EditDishController* editor = editorFor(row)) emit editRequested(editor);
}

void KitchenMenuScreenController::newDish() {
    editDish(-1);
}

void KitchenMenuScreenController::showModifiersEditor(int row) {
    if (const std::optional<Product> dish = shownAt(row)) emit modifiersRequested(dish->id());
}

}  // namespace velkaro::kitchen
