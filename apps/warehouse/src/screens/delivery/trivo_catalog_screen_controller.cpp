/*
 * Drives the catalogue screen: it reads the warehouse's products, passes search and filter to the
 * model, and writes storefront flags. Reads and writes are coroutines that turn failures into a
 * plain result, which a callback run by tasks() uses to update the flags and emit the signals. The
 * model changes after a write has succeeded, not before. One switched product is patched in place,
 * while a bulk action or a saved editor leads to a fresh read through loadProducts.
 */
#include "screens/delivery/trivo_catalog_screen_controller.h"

#include "app/error_hooks.h"
#include "common/error_text.h"
#include "data/inventory_repository.h"
#include "providers/auth_provider.h"
#include "providers/inventory_repository_provider.h"
#include "screens/delivery/trivo_product_editor_controller.h"
#include "utils/snack_bar.h"

#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <optional>

namespace velkaro::delivery {

Q_LOGGING_CATEGORY(lcTrivoCatalog, "velkaro.delivery.catalog")

namespace {

struct Load {
    std::shared_ptr<const ProductCatalogue> catalogue;  // none: the read failed
};

// Parameters are taken by value because a coroutine can outlive the call that starts it. One try
// covers the read and the building of the catalogue, so a failure in either leaves the catalogue
// null.
QCoro::Task<Load> readProducts(std::shared_ptr<InventoryRepository> repository, QString warehouseId) {
    Load load;
    try {
        QList<Product> products = co_await repository->warehouseProducts(warehouseId);
        load.catalogue = co_await buildCatalogue(std::move(products));
    } catch (const std::exception& e) {
        qCWarning(lcTrivoCatalog).noquote() << QStringLiteral("TrivoCatalog loadProducts error: ") + errorText(e);
    }
    co_return load;
}

// False when the local write failed: then nothing was queued and the error went to the error hooks.
QCoro::Task<bool> writePublic(std::shared_ptr<InventoryRepository> repository, QStringList ids, bool isPublic) {
    try {
        if (ids.size() == 1)
            co_await repository->setProductPublic(ids.first(), isPublic);
        else
            co_await repository->setProductsPublic(ids, isPublic);
    } catch (...) {
        reportPlatformError(std::current_exception());
        co_return false;
    }
    co_return true;
}

}  // namespace

TrivoCatalogScreenController::TrivoCatalogScreenController(QObject* parent) : ScreenController(parent) {}

TrivoCatalogScreenController::~TrivoCatalogScreenController() = default;

void TrivoCatalogScreenController::attached(vx::ProviderContainer*) {
    loadProducts();
}

// Both numbers cover the whole load, whatever the search hides: 3 enabled of 10 loaded reads "3 из
// 10 товаров в каталоге".
QString TrivoCatalogScreenController::countLine() const {
    return QStringLiteral("%1 из %2 товаров в каталоге").arg(publicCount()).arg(loadedCount());
}

QString TrivoCatalogScreenController::emptyText() const {
    if (m_loading || m_model.rowCount() > 0) return {};
    return m_query.isEmpty() ? QStringLiteral("Нет товаров на складе") : QStringLiteral("Ничего не найдено");
}

QString TrivoCatalogScreenController::enableAllText() const {
    return QStringLiteral("Все %1 товаров станут доступны для заказа через Trivo.").arg(loadedCount());
}

void TrivoCatalogScreenController::loadProducts() {
    if (!m_container) return;
    const std::optional<QString> warehouseId = m_container->read(selectedWarehouseIdProvider);
    if (!warehouseId) return;
    m_loading = true;
    emit changed();
    tasks().run(readProducts(m_container->read(inventoryRepositoryProvider), *warehouseId), [this](Load load) {
        m_loading = false;
        // A failed read keeps the rows shown so far; a good one is filtered by the search and chip
        // already set in the model.
        if (load.catalogue)
            m_model.setCatalogue(std::move(load.catalogue));
        else
            showErrorSnackBar(m_container, QStringLiteral("Ошибка загрузки товаров"));
        emit changed();
        emit loaded();
    });
}

void TrivoCatalogScreenController::setSearchText(const QString& text) {
    if (text == m_query) return;
    m_query = text;
    m_model.setFilter(m_query, m_onlyEnabled);
    emit changed();
}

void TrivoCatalogScreenController::setOnlyEnabled(bool on) {
    if (on == m_onlyEnabled) return;
    m_onlyEnabled = on;
    m_model.setFilter(m_query, m_onlyEnabled);
    emit changed();
}

void TrivoCatalogScreenController::togglePublic(int row) {
    const Product* shown = m_model.shownAt(row);
    if (!shown || !m_container) return;
    // The id is copied because, by the time the write ends, the pointer may be stale and the row
    // may belong to another product.
    const QString id = shown->id();
    // One write per product at a time: a second tap before the first ends would only repeat it.
    if (m_switching.contains(id)) return;
    m_switching.insert(id);
    const bool isPublic = !shown->isPublic();
    tasks().run(writePublic(m_container->read(inventoryRepositoryProvider), {id}, isPublic),
                [this, id, isPublic](bool ok) {
                    // Released on failure too, so the switch can be tried again.
                    m_switching.remove(id);
                    if (ok) m_model.setPublic(id, isPublic);
                    emit changed();
                    emit toggled(ok);
                });
}

void TrivoCatalogScreenController::setAll(bool isPublic) {
    // While a load runs the list is about to be replaced, so its ids are not used for a bulk
    // write.
    if (!m_container || m_bulkBusy || m_loading) return;
    m_bulkBusy = true;
    emit changed();
    // Exactly the loaded products: one that joined the warehouse since is not switched unseen.
    tasks().run(writePublic(m_container->read(inventoryRepositoryProvider), m_model.loadedIds(), isPublic),
                [this, isPublic](bool ok) {
                    m_bulkBusy = false;
                    emit changed();
                    emit bulkEnded(ok);
                    // writePublic has already reported the error, and the list is left as it was.
                    if (!ok) return;
                    loadProducts();
                    showInfoSnackBarAlways(m_container, isPublic ? QStringLiteral("Все товары включены и синхронизированы")
                                                                 : QStringLiteral("Все товары скрыты"));
                });
}

TrivoProductEditorController* TrivoCatalogScreenController::editorFor(int row) {
    const Product* shown = m_model.shownAt(row);
    if (!shown || !m_container) return nullptr;
    // One editor at a time; a closed one takes its unfinished uploads with it.
    if (m_editor) m_editor->deleteLater();
    // The editor gets its own copy of the product, so a catalogue replaced behind it does not
    // matter; as a child of this object it also goes when the screen does.
    m_editor = new TrivoProductEditorController(m_container, *shown, this);
    connect(m_editor, &TrivoProductEditorController::closeRequested, this,
            &TrivoCatalogScreenController::editorClosed);
    return m_editor;
}

void TrivoCatalogScreenController::editorClosed(bool saved) {
    // Runs inside the editor's own closeRequested signal, so deleting it at once would destroy the
    // sender in mid-emit.
    if (m_editor) m_editor->deleteLater();
    m_editor.clear();
    if (saved) loadProducts();
}

}  // namespace velkaro::delivery
