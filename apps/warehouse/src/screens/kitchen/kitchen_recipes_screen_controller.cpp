/*
 * Drives a two-tab screen: dishes with the recipe of the selected one, and the ingredients they
 * are made of. Provider deliveries go through refresh(), which copies both lists and the currency
 * symbol into members; the getters format those members on each read. Recipe lines are not
 * delivered by a subscription: loadRecipe() fetches them when a dish is selected and again after a
 * line is added or deleted. Rows passed in by the view index the copied lists. The write helpers
 * log a failure and swallow it, so the steps chained after them run either way.
 */
#include "screens/kitchen/kitchen_recipes_screen_controller.h"

#include "common/error_text.h"
#include "providers/auth_provider.h"
#include "providers/currency_provider.h"
#include "providers/kitchen_dishes_provider.h"
#include "providers/kitchen_ingredients_provider.h"
#include "providers/kitchen_recipes_repository_provider.h"
#include "screens/kitchen/kitchen_menu_rules.h"
#include "screens/kitchen/kitchen_recipes_rules.h"

#include <QLoggingCategory>

#include <exception>

namespace velkaro::kitchen {

namespace {

Q_LOGGING_CATEGORY(lcRecipes, "velkaro.kitchen.recipes")

using ProductListState = vx::AsyncValue<QList<Product>>;
using Repository = std::shared_ptr<KitchenRecipesRepository>;

// None when the read fails: the lines shown before stay.
QCoro::Task<std::optional<QList<RecipeLine>>> readRecipe(Repository repository, QString dishId) {
    try {
        co_return co_await repository->loadRecipe(dishId);
    } catch (const std::exception& e) {
        qCWarning(lcRecipes).noquote() << QStringLiteral("Error loading recipe: ") + errorText(e);
        co_return std::nullopt;
    }
}

// The by-value parameters live in the coroutine's frame, so the repository and both ids survive
// the suspension even if the selection changes meanwhile.
QCoro::Task<> writeLine(Repository repository, QString dishId, QString ingredientId, double amount) {
    try {
        co_await repository->addLine(dishId, ingredientId, amount);
    } catch (const std::exception& e) {
        qCWarning(lcRecipes).noquote() << QStringLiteral("Error linking recipe: ") + errorText(e);
    }
}

QCoro::Task<> removeLine(Repository repository, QString lineId) {
    try {
        co_await repository->deleteLine(lineId);
    } catch (const std::exception& e) {
        qCWarning(lcRecipes).noquote() << QStringLiteral("Error deleting recipe item: ") + errorText(e);
    }
}

// The ingredient is owned by the coroutine, so it can be moved on into the repository call.
QCoro::Task<> writeIngredient(Repository repository, NewIngredient ingredient) {
    try {
        co_await repository->createIngredient(std::move(ingredient));
    } catch (const std::exception& e) {
        qCWarning(lcRecipes).noquote() << QStringLiteral("Error creating ingredient: ") + errorText(e);
    }
}

// An error wins over the kind. Both lists use this one mapping, so their statuses mean the same to
// the view.
int statusOf(const ProductListState& s) {
    return s.hasError() ? KitchenRecipesScreenController::Failed
           : s.kind() == ProductListState::Kind::Data ? KitchenRecipesScreenController::Ready
                                                      : KitchenRecipesScreenController::Loading;
}

}  // namespace

KitchenRecipesScreenController::KitchenRecipesScreenController(QObject* parent) : ScreenController(parent) {}

KitchenRecipesScreenController::~KitchenRecipesScreenController() = default;

// The old subscriptions go before new ones are added, so one delivery does not refresh twice after
// a repeated attach. The last call shows what the providers already hold.
void KitchenRecipesScreenController::attached(vx::ProviderContainer* container) {
    m_subscriptions.clear();
    const auto refreshAll = [this](const auto&) { refresh(); };
    m_subscriptions.push_back(container->listen(kitchenDishesProvider, refreshAll));
    m_subscriptions.push_back(container->listen(kitchenIngredientsProvider, refreshAll));
    m_subscriptions.push_back(container->listen(currencyProvider, refreshAll));
    refresh();
}

// Leaves m_lines alone: a delivery of dishes or ingredients does not reload the recipe.
void KitchenRecipesScreenController::refresh() {
    if (!m_container) return;
    vx::ProviderContainer& c = *m_container;
    m_symbol = velkaro::currencySymbol(c.read(currencyProvider));
    const ProductListState dishes = c.read(kitchenDishesProvider);
    const ProductListState ingredients = c.read(kitchenIngredientsProvider);
    m_dishesStatus = statusOf(dishes);
    m_dishesError = dishes.hasError() ? QStringLiteral("Ошибка: ") + dishes.errorMessage() : QString();
    // Only a Ready state has its value taken; while loading or failed the list is empty, and
    // row-based calls are then refused by their range checks.
    m_dishes = m_dishesStatus == Ready ? dishes.value() : QList<Product>();
    m_ingredientsStatus = statusOf(ingredients);
    m_ingredientsError = ingredients.hasError() ? QStringLiteral("Ошибка: ") + ingredients.errorMessage() : QString();
    m_ingredients = m_ingredientsStatus == Ready ? ingredients.value() : QList<Product>();
    // The selected dish follows its row (a new cost or name); a deleted one stays as it was.
    if (m_selected)
        for (const Product& dish : std::as_const(m_dishes))
            if (dish.id() == m_selected->id()) m_selected = dish;
    emit changed();
}

QVariantList KitchenRecipesScreenController::dishes() const {
    QVariantList out;
    for (const Product& dish : m_dishes)
        out << QVariantMap{{"id", dish.id()},
                           {"name", dish.name()},
                           {"priceText", dishPriceText(dish.sellingPrice(), m_symbol)},
                           {"selected", m_selected && m_selected->id() == dish.id()}};
    return out;
}

// The same unit, with its fallback, goes into the label, the cost and the stock text, so a row
// cannot show two different units.
QVariantList KitchenRecipesScreenController::ingredients() const {
    QVariantList out;
    for (const Product& p : m_ingredients) {
        const QString unit = p.unit().isEmpty() ? QStringLiteral("шт") : p.unit();  // a row without one
        out << QVariantMap{{"id", p.id()},
                           {"name", p.name()},
                           {"label", p.name() + QStringLiteral(" (") + unit + QLatin1Char(')')},
                           {"costText", ingredientCostText(p.costPrice(), unit, m_symbol)},
                           {"stockText", ingredientStockText(p.quantity(), unit)}};
    }
    return out;
}

QString KitchenRecipesScreenController::cardTitle() const {
    return m_selected ? QStringLiteral("Тех. карта: ") + m_selected->name() : QString();
}

// The line's id goes out with it because deleteLine() takes that id, not a row.
QVariantList KitchenRecipesScreenController::lines() const {
    QVariantList out;
    for (const RecipeLine& line : m_lines)
        out << QVariantMap{{"id", line.id},
                           {"name", line.ingredientName},
                           {"text", recipeLineText(line.quantityRequired, line.ingredientUnit, line.cost(), m_symbol)}};
    return out;
}

// Summed from the loaded lines on each read, so the total cannot drift from the lines shown.
QString KitchenRecipesScreenController::totalText() const {
    return oneDecimalMoney(KitchenRecipesRepository::dishCost(m_lines), m_symbol);
}

// Labels keep the order of units(), and createIngredient() uses the chosen label's position as its
// unitIndex; both must walk the same list.
QStringList KitchenRecipesScreenController::unitLabels() const {
    QStringList labels;
    for (const KitchenRecipesRepository::Unit& unit : KitchenRecipesRepository::units()) labels << unit.label;
    return labels;
}

// The tabs are 0 and 1. Another number, or the current tab, changes nothing and emits nothing.
void KitchenRecipesScreenController::selectTab(int tab) {
    if (tab == m_tab || tab < 0 || tab > 1) return;
    m_tab = tab;
    emit changed();
}

// The dish is copied, so the selection does not depend on its row staying in m_dishes. The signal
// goes out before the load, so the title changes at once.
void KitchenRecipesScreenController::selectDish(int row) {
    if (row < 0 || row >= m_dishes.size()) return;
    m_selected = m_dishes.at(row);
    emit changed();
    loadRecipe();
}

// Called for a new selection and after each line write. It always reads the dish selected at that
// moment, which may differ from the one a write was started for.
void KitchenRecipesScreenController::loadRecipe() {
    if (!m_container || !m_selected) return;
    m_recipeLoading = true;
    emit changed();
    // The id is captured by the reply handler, which compares it with the selection at the time
    // the reply arrives. If dish A was asked for and B is selected by then, A's lines are not
    // stored.
    const QString dishId = m_selected->id();
    tasks().run(readRecipe(m_container->read(kitchenRecipesRepositoryProvider), dishId),
                [this, dishId](std::optional<QList<RecipeLine>> lines) {
                    m_recipeLoading = false;
                    // A reply for a dish no longer selected is dropped.
                    if (lines && m_selected && m_selected->id() == dishId) m_lines = std::move(*lines);
                    emit changed();
                });
}

// The reload follows a failed deletion too, since removeLine() does not throw such a failure on;
// the view then shows the lines as stored.
void KitchenRecipesScreenController::deleteLine(const QString& lineId) {
    if (!m_container) return;
    tasks().run(removeLine(m_container->read(kitchenRecipesRepositoryProvider), lineId), [this] { loadRecipe(); });
}

// Uses the same reading as createIngredient(), so the message under a field and the refusal on
// saving agree. Empty text gives no message, as it counts as 0.
QString KitchenRecipesScreenController::decimalError(const QString& text) const {
    return decimalField(text).error;
}

QString KitchenRecipesScreenController::amountError(const QString& text) const {
    return amountField(text).error;
}

// The answer tells whether the amount was accepted, not whether a line was written: the write runs
// later, and its failure is only logged.
bool KitchenRecipesScreenController::addLine(int ingredientRow, const QString& amountText) {
    const FieldValue amount = amountField(amountText);
    if (!amount.ok()) return false;
    // With no dish selected or a row outside the ingredient list there is nothing to write, yet
    // the amount was fine, so the answer is true.
    if (!m_container || !m_selected || ingredientRow < 0 || ingredientRow >= m_ingredients.size()) return true;
    tasks().run(writeLine(m_container->read(kitchenRecipesRepositoryProvider), m_selected->id(),
                          m_ingredients.at(ingredientRow).id(), amount.value),
                [this] { loadRecipe(); });
    return true;
}

// Checks come in a fixed order: first the two figures, the sole reason for false, then the name,
// the company and the warehouse, whose absence ends the call with true and no write.
bool KitchenRecipesScreenController::createIngredient(const QString& name, const QString& costText, int unitIndex,
                                                      const QString& stockText) {
    // An empty cost or stock is accepted and becomes 0.
    const FieldValue cost = decimalField(costText);
    const FieldValue stock = decimalField(stockText);
    if (!cost.ok() || !stock.ok()) return false;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !m_container) return true;
    const std::optional<Company> company = m_container->read(currentCompanyProvider);
    const std::optional<QString> warehouse = m_container->read(selectedWarehouseIdProvider);
    if (!company || !warehouse) return true;
    const QList<KitchenRecipesRepository::Unit>& units = KitchenRecipesRepository::units();
    NewIngredient ingredient;
    ingredient.companyId = company->id();
    ingredient.warehouseId = *warehouse;
    ingredient.name = trimmed;
    ingredient.costPrice = cost.value;
    ingredient.stock = stock.value;
    // An index outside the list, such as -1 for no choice, falls back to the first unit. The
    // fallback is evaluated on each call, so units() must not be empty.
    ingredient.unit = units.value(unitIndex, units.first()).value;
    // Nothing is chained here, unlike the line writes: a new ingredient belongs to no recipe yet,
    // so the lines need no reload. The ingredient list itself comes from its provider.
    tasks().run(writeIngredient(m_container->read(kitchenRecipesRepositoryProvider), std::move(ingredient)));
    return true;
}

}  // namespace velkaro::kitchen
