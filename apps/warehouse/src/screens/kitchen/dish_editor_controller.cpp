/*
 * Holds the form state for adding or editing one dish and writes the result through the inventory
 * repository. Two providers, the category list and the retail ids, feed refreshCategories, which
 * rebuilds the options and their status. Creating a category and saving the dish both run as tasks
 * behind the shared m_busy flag, so one can't start while the other is being written. The editable
 * texts are announced by fieldsChanged, the derived state and the messages by changed.
 */
#include "screens/kitchen/dish_editor_controller.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "common/number_input.h"
#include "data/inventory_repository.h"
#include "providers/auth_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "screens/kitchen/kitchen_menu_rules.h"

#include <QDateTime>

#include <exception>

namespace velkaro::kitchen {

namespace {

// Turns an exception from the repository into false, so the completion callback in save() runs on
// failure too and can release m_busy. The arguments are taken by value because the coroutine
// outlives the call that started it.
QCoro::Task<bool> writeDish(std::shared_ptr<InventoryRepository> repository, Product dish, bool isNew) {
    try {
        co_await repository->saveDish(dish, isNew);
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcKitchenMenu).noquote() << QStringLiteral("Save error: ") + errorText(e);
        co_return false;
    }
}

// An empty optional stands for a failed write; categoryCreated() then leaves the form as it is.
QCoro::Task<std::optional<Category>> writeCategory(std::shared_ptr<InventoryRepository> repository,
                                                   Category category) {
    try {
        co_return co_await repository->createCategory(category);
    } catch (const std::exception& e) {
        qCWarning(lcKitchenMenu).noquote() << QStringLiteral("⚠️ Error creating category: ") + errorText(e);
        co_return std::nullopt;
    }
}

}  // namespace

// The fields are filled before attach(), since refreshCategories() reads m_categoryId to keep the
// dish's own category among the options.
EditDishController::EditDishController(vx::ProviderContainer* container, std::optional<Product> dish,
                                       QString currencySymbol, QObject* parent)
    : ScreenController(parent), m_dish(std::move(dish)), m_symbol(std::move(currencySymbol)) {
    if (m_dish) {
        m_name = m_dish->name();
        // Every decimal shown, so a save that leaves the field alone keeps the stored price.
        m_price = numberFieldText(m_dish->sellingPrice());
        m_description = m_dish->description().value_or(QString());
        m_categoryId = m_dish->categoryId();
    }
    attach(container);
}

EditDishController::~EditDishController() = default;

QString EditDishController::title() const {
    return m_dish ? QStringLiteral("Редактировать блюдо") : QStringLiteral("Новое блюдо");
}

void EditDishController::attached(vx::ProviderContainer* container) {
    // Dropping the old subscriptions first keeps a repeated attach from refreshing twice for each
    // change.
    m_subscriptions.clear();
    const auto refresh = [this](const auto&) { refreshCategories(); };
    m_subscriptions.push_back(container->listen(categoriesProvider, refresh));
    m_subscriptions.push_back(container->listen(retailCategoryIdsProvider, refresh));
    refreshCategories();
}

void EditDishController::refreshCategories() {
    if (!m_container) return;
    const CategoryListState categories = m_container->read(categoriesProvider);
    // Until the retail set has arrived no category counts as retail.
    const QSet<QString> retail = m_container->read(retailCategoryIdsProvider).valueOr({});
    // The error is tested first, so a failed list counts as Failed whatever else its state holds;
    // what is neither an error nor data counts as Loading.
    m_categoriesStatus = categories.hasError()                                ? Failed
                         : categories.kind() == CategoryListState::Kind::Data ? Ready
                                                                              : Loading;
    // The current choice is passed along so that a dish already filed under a retail category
    // still finds it in the list.
    m_options = m_categoriesStatus == Ready ? offeredCategories(categories.value(), retail, m_categoryId)
                                            : QList<Category>();
    if (m_created && m_categoriesStatus == Ready) {
        // A category made here stays offered while a reload that does not hold it yet is shown.
        bool listed = false;
        // Once the reloaded list holds the new category, m_created is dropped; appending it
        // regardless would show the category twice.
        for (const Category& c : m_options) listed = listed || c.id() == m_created->id();
        if (listed)
            m_created.reset();
        else
            m_options << *m_created;
    }
    emit changed();
}

QVariantList EditDishController::categoryOptions() const {
    QVariantList out;
    for (const Category& c : m_options) out << QVariantMap{{"id", c.id()}, {"name", c.name()}};
    return out;
}

int EditDishController::categoryIndex() const {
    if (!m_categoryId) return -1;
    // The index refers to m_options, the same list and order that categoryOptions() hands to the
    // view.
    for (qsizetype i = 0; i < m_options.size(); ++i)
        if (m_options.at(i).id() == *m_categoryId) return int(i);
    return -1;
}

// The options depend on the choice: a retail category is offered only while chosen, so picking
// another one removes it. That is why the list is rebuilt here and not just the index.
void EditDishController::chooseCategory(const QString& id) {
    if (m_categoryId == id) return;
    m_categoryId = id;
    refreshCategories();
}

void EditDishController::toggleNewCategory() {
    m_newCategoryOpen = !m_newCategoryOpen;
    // Only closing touches the text. It needs fieldsChanged because newCategoryName is notified by
    // that signal, while the open flag and the error message go out with changed below.
    if (!m_newCategoryOpen) {
        m_newCategoryName.clear();
        m_newCategoryError.clear();
        emit fieldsChanged();
    }
    emit changed();
}

void EditDishController::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit changed();
}

// Does nothing for a blank name, during another write or without a company. The id is generated
// here, before the write, and both timestamps share one reading of the clock.
void EditDishController::createCategory() {
    const QString name = m_newCategoryName.trimmed();
    if (name.isEmpty() || m_busy || !m_container) return;
    const std::optional<QString> companyId = m_container->read(inventoryCompanyIdProvider);
    if (!companyId) return;
    const QDateTime now = QDateTime::currentDateTime();
    Category::Data d;
    d.id = newUuid();
    d.companyId = *companyId;
    d.name = name;
    d.createdAt = now;
    d.updatedAt = now;
    // Set before the task starts, so a second press meets the m_busy check above and no second
    // category is written.
    setBusy(true);
    tasks().run(writeCategory(m_container->read(inventoryRepositoryProvider), Category(std::move(d))),
                [this](std::optional<Category> category) { categoryCreated(category); });
}

// On success the new category becomes the chosen one and the row closes. On failure the row stays
// open with the typed name, so the user can press again. The busy flag is released either way.
void EditDishController::categoryCreated(const std::optional<Category>& category) {
    if (category) {
        // m_created and m_categoryId must be set before refreshCategories(): it appends m_created
        // when the list lacks it, and categoryIndex() then finds the choice.
        m_created = category;
        m_categoryId = category->id();
        m_newCategoryOpen = false;
        m_newCategoryName.clear();
        m_newCategoryError.clear();
        m_categoryError.clear();
        emit fieldsChanged();
        m_container->invalidate(categoriesProvider);
        refreshCategories();
    }
    setBusy(false);
}

// Every check runs before the result is formed, so all messages appear at once instead of one per
// attempt. An empty message means the field passed, and a name of spaces alone counts as empty.
bool EditDishController::validate() {
    m_nameError = m_name.trimmed().isEmpty() ? QStringLiteral("Введите название") : QString();
    // A dish always has a category: an open new-category row does not stand in for a choice.
    m_categoryError = m_categoryId ? QString() : QStringLiteral("Выберите категорию");
    m_newCategoryError = m_newCategoryOpen && m_newCategoryName.trimmed().isEmpty()
                             ? QStringLiteral("Введите название категории")
                             : QString();
    m_priceError = readNumber(m_price, NumberKind::money).ok() ? QString() : QStringLiteral("Укажите цену");
    emit changed();
    return m_nameError.isEmpty() && m_categoryError.isEmpty() && m_newCategoryError.isEmpty() &&
           m_priceError.isEmpty();
}

void EditDishController::save() {
    if (m_busy || !m_container) return;
    if (!validate()) return;
    const std::optional<QString> companyId = m_container->read(inventoryCompanyIdProvider);
    const std::optional<QString> warehouseId = m_container->read(selectedWarehouseIdProvider);
    // Both ids are required even when editing, although only a new dish takes them over.
    if (!companyId || !warehouseId) return;

    // An edit starts from the stored data, so fields this form doesn't show keep their values.
    Product::Data d = m_dish ? m_dish->data() : Product::Data();
    if (!m_dish) {
        d.id = newUuid();
        d.companyId = *companyId;
        d.warehouseId = *warehouseId;
        d.productType = QStringLiteral("dish");
        d.isPublic = true;
        d.costPrice.reset();
    }
    d.name = m_name.trimmed();
    // validate() has returned true by now, so the optional holds a value and the price text
    // parses.
    d.categoryId = *m_categoryId;
    d.sellingPrice = readNumber(m_price, NumberKind::money).value;
    d.description = m_description.trimmed();
    setBusy(true);
    // The last argument tells the repository whether this is a new dish: true exactly when the
    // editor was opened without one.
    tasks().run(writeDish(m_container->read(inventoryRepositoryProvider), Product(std::move(d)), !m_dish),
                [this](bool ok) {
                    // The form becomes usable again before finished() is emitted; after a failed
                    // write it stays open with everything typed.
                    setBusy(false);
                    if (ok) emit finished();
                });
}

}  // namespace velkaro::kitchen
