#pragma once

// The company's products and categories: reads ask the backend first and copy what they receive into
// the local database, falling back to the local rows when the backend cannot be reached. Product edits
// and deletes and new categories change the local rows and queue the backend write in the write queue
// in one transaction.
// It also seeds the local database at sign-in with six of the company's tables.
//
// A product is a row per warehouse; nothing here copies a change to another warehouse's row.
//
// Copying backend rows never destroys local data: a column the backend row does not carry keeps the
// local value (product_type and unit live only locally on older backends), and a product whose change
// still waits in the write queue stays as it is locally, whole (an edit is not reverted, a delete
// does not come back) until the queue has pushed it.

#include "data/backend/supabase.h"
#include "data/backend_row_cache.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "models/category.h"
#include "models/product.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcInventory)

struct PendingProducts;

class InventoryRepository {
public:
    // The product columns the local cache keeps, in statement order (product_type only when the
    // backend row carries a value).
    static const QStringList& cachedProductColumns();
    static const QStringList& cachedCategoryColumns();

    // A null client behaves as an unreachable backend; a null database is a wiring fault, and so is a
    // database without its write queue (thrown here).
    explicit InventoryRepository(SupabaseClient* client, PowerSyncDb* db = nullptr, SyncOutbox* outbox = nullptr);

    // Backend order (name descending, nulls last), or the local rows by name ascending when the backend
    // or the cache write fails. Throws only when the local read fails too. Without a warehouse id the
    // rows of every warehouse of the company come back.
    QCoro::Task<QList<Product>> getProducts(QString companyId, std::optional<QString> warehouseId);
    // Re-reads the given products of the company from the backend (every warehouse: a product moved
    // away comes back with its new warehouse) and caches them like getProducts. Ids the backend no
    // longer has are missing from the result. Throws when the backend or the cache write fails.
    QCoro::Task<QList<Product>> refreshProducts(QString companyId, QStringList ids);
    // A cheap fingerprint of the local rows of a list: their number, total stock and newest update
    // time. Equal fingerprints mean nothing a list shows needs reading again for a local write.
    struct LocalSummary {
        qint64 count = 0;
        double stock = 0;
        QString newest;
        // The database's write counts when the figures were read (this connection's changes, other
        // connections' commits): while both stay as they are, no write has happened since.
        qint64 changes = -1;
        qint64 version = -1;
        // The figures only, not when they were read.
        friend bool operator==(const LocalSummary& a, const LocalSummary& b) {
            return a.count == b.count && a.stock == b.stock && a.newest == b.newest;
        }
    };
    // `known`, when given, comes back as it is if the database has had no write since it was read
    // (the rows are not scanned then).
    QCoro::Task<LocalSummary> localSummary(QString companyId, std::optional<QString> warehouseId,
                                           std::optional<LocalSummary> known = std::nullopt);
    // getProducts with the fingerprint of the local rows taken in the same step on the database worker
    // as the list's last local read, so a local write made meanwhile shows in both or in neither.
    struct ProductsLoad {
        QList<Product> products;
        LocalSummary summary;
    };
    // `shown`: the list shown now, if any; its records are kept for the products that did not change.
    // `wanted`: asked between pages; once false the load reads no further page and gives nothing (the
    // pages already cached stay, no local row is dropped and the local rows are not read instead).
    QCoro::Task<std::optional<ProductsLoad>> loadProducts(QString companyId,
                                                          std::optional<QString> warehouseId,
                                                          QList<Product> shown = {},
                                                          std::function<bool()> wanted = {});
    QCoro::Task<QList<Category>> getCategories(QString companyId);
    // The category, or none when the local insert fails (nothing is sent then).
    QCoro::Task<std::optional<Category>> createCategory(Category category);
    // Writes name, prices, barcode, description, photo and update time, and queues the same columns
    // for the backend. False when the local write fails (nothing is queued then).
    QCoro::Task<bool> updateProduct(Product product);
    // Deletes the local row and queues the backend's delete. False when the local write fails.
    QCoro::Task<bool> deleteProduct(QString productId);
    // Shows a product on the menu and in the storefront, or hides it (a dish's stop list): writes
    // is_public and the update time and queues the same two columns, in one transaction. Throws when
    // the local write fails; nothing is queued then.
    QCoro::Task<> setProductPublic(QString productId, bool isPublic);
    // The storefront switch of many products at once: the same two columns of exactly these products
    // (a product that joined after the list was read is not touched), their queue rows in the same
    // transaction. An empty list writes nothing. Throws when the local write fails; nothing is queued then.
    QCoro::Task<> setProductsPublic(QStringList productIds, bool isPublic);
    // Every product row of one warehouse, whatever its kind, by name. Throws when the read fails.
    QCoro::Task<QList<Product>> warehouseProducts(QString warehouseId);
    // The storefront presentation of one product: description (none when blank), the flag and the main
    // photo, written and queued as exactly those columns with the update time. Throws on a failed write.
    QCoro::Task<> saveStorefrontFields(QString productId, std::optional<QString> description, bool isPublic,
                                       std::optional<QString> imageUrl);
    // The main photo of a product, written and queued with the update time. Throws on a failed write.
    QCoro::Task<> setProductPhoto(QString productId, QString imageUrl);
    // The extra storefront photos of a product, by sort order (ties in the database's order).
    struct ProductImage {
        QString id;
        QString productId;
        QString imageUrl;
        int sortOrder = 0;
        QString createdAt;
    };
    QCoro::Task<QList<ProductImage>> productImages(QString productId);
    // Inserts an extra photo and queues the same five values as an upsert. Throws on a failed write.
    QCoro::Task<> addProductImage(ProductImage image);
    // Deletes an extra photo and queues its delete; the file stays in storage. Throws on a failed write.
    QCoro::Task<> deleteProductImage(QString imageId);
    // The backend row of a new dish, in the order it is built: id, company, warehouse, category, name,
    // both prices, cost, description, public flag, kind and both times.
    static const QStringList& newDishKeys();
    // Writes a dish of the menu. A new one (`isNew`) is inserted without a cost and on the menu, and
    // queued whole; an existing one has only name, category, price, description and update time
    // written and queued, so the cost its recipe set and its stop-list flag stay as they are, here and
    // on the backend. Throws when the local write fails; nothing is queued then.
    QCoro::Task<> saveDish(Product dish, bool isNew);
    // Removes the local rows of products the backend no longer has (deleted on another device), except
    // those with a change still waiting in the write queue (as of `asked` too). Throws when the write fails.
    QCoro::Task<> forgetProducts(QSet<QString> ids, QueueMark asked = {});
    // Copies products, categories, warehouses, clients, payment methods and roles of the company into
    // the local database. Never fails: an error ends it, logged, keeping the tables already written.
    QCoro::Task<> seedLocalDbFromSupabase(QString companyId);

private:
    PowerSyncDb& db();
    SupabaseClient& backend();
    // Writes backend rows into a local table in one transaction, through the shared backend-row writer
    // (data/backend_row_cache.h). `mode` decides what happens to a row that exists locally: kept whole
    // (Ignore) or updated with the columns the backend row carries. A row without an id fails the page.
    enum class Conflict { Ignore, Merge };
    // For products, also gives the products whose change waits in the write queue (left as they are).
    // `asked`: the write queue when the backend was asked for the rows.
    QCoro::Task<PendingProducts> cacheRows(QString table, QStringList columns, QJsonArray rows, Conflict mode,
                                           QueueMark asked);

    // Caches backend pages and gives their records, the pending local stock applied.
    // `shown`: records to keep for rows that came back unchanged. None when `wanted` said no before the
    // last page.
    QCoro::Task<std::optional<QList<Product>>> cacheAndConvert(KeyPager pages, QList<Product> shown = {},
                                                               std::function<bool()> wanted = {});
    // The same, the records still being put together on a pool thread when it ends: in the pages' order,
    // or with `ordered` in the backend's order of a whole list (name descending, then id), and then
    // with the ids of every row read.
    struct PagesRead {
        QStringList ids;
        QFuture<QList<Product>> products;
    };
    QCoro::Task<std::optional<PagesRead>> readPages(KeyPager pages, QList<Product> shown,
                                                    std::function<bool()> wanted, bool ordered);

    SupabaseClient* _supabase;
    PowerSyncDb* m_db;
    SyncOutbox* m_outbox;
};

}  // namespace velkaro
