/*
 * Looks up products for a goods receipt, posts the receipt and creates products that are new. A
 * receipt or product is written in one transaction with its outbox entries, so the local rows and
 * what is queued for the backend are kept or dropped together. Lookups add a warehouse condition
 * only when a warehouse is given. Most failures of a lookup are logged and become an empty answer,
 * while productsById and the writes let the exception reach the caller. A new product is committed
 * before it is copied to sibling warehouses.
 */
#include "data/arrival_repository.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/power_sync_db.h"
#include "data/product_rows.h"
#include "data/repository_queue.h"
#include "data/sibling_products.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"

namespace velkaro {

Q_LOGGING_CATEGORY(lcArrivals, "velkaro.arrivals")

namespace {

using json::variant;

const QString kInsertArrival = QStringLiteral(
    "INSERT INTO arrivals (id, company_id, employee_id, warehouse_id, supplier, status, total_amount, notes, "
    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertItem = QStringLiteral(
    "INSERT INTO arrival_items (id, arrival_id, product_id, product_name, quantity, cost_price, "
    "selling_price, "
    "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

}  // namespace

ArrivalRepository::ArrivalRepository(PowerSyncDb* db, SyncOutbox* outbox)
    : m_db(db), m_outbox(requireQueue(db, outbox)), m_now([] { return QDateTime::currentDateTime(); }) {}

QString ArrivalRepository::nowText() const {
    return json::formatDateTime(m_now());
}

// The arguments are taken by value because the coroutine may outlive the caller's own strings once
// it suspends.
QCoro::Task<QList<Product>> ArrivalRepository::searchProducts(QString companyId,
                                                              std::optional<QString> warehouseId) {
    // The whole warehouse: a barcode scanned at the receipt must find any of its products.
    QString sql = productSelectSql() + QStringLiteral(" WHERE company_id = ?");
    QVariantList params{companyId};
    if (warehouseId) {
        sql += QStringLiteral(" AND warehouse_id = ?");
        params << *warehouseId;
    }
    sql += QStringLiteral(" ORDER BY name");
    QList<Product> products;
    try {
        // Read by column index on the database worker, off the UI thread.
        const std::function<QList<Product>(SqliteConnection&)> read = [sql, params](SqliteConnection& c) {
            return readProducts(c, sql, params);
        };
        products = co_await m_db->read(read);
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "ArrivalRepository searchProducts error:" << errorText(e);
        // A failed read looks the same to the caller as a warehouse without products; only the log
        // tells them apart.
        products.clear();
    }
    co_return products;
}

// Unlike searchProducts, a database error is not caught here and surfaces when the task is
// awaited. The result follows no set order, an id given twice yields one row, and an id without a
// matching product is simply absent.
QCoro::Task<QList<Product>> ArrivalRepository::productsById(QString companyId, std::optional<QString> warehouseId,
                                                             QStringList ids) {
    if (ids.isEmpty()) co_return QList<Product>();
    QStringList marks;
    QVariantList params;
    for (const QString& id : ids) {
        marks << QStringLiteral("?");
        params << id;
    }
    // The placeholders are positional, so the values must be added in the order the conditions
    // appear. Two ids give "IN (?,?)" with the parameters id, id, company and then, if given,
    // warehouse.
    QString sql = productSelectSql() + QStringLiteral(" WHERE id IN (") + marks.join(QLatin1Char(',')) +
                  QStringLiteral(") AND company_id = ?");
    params << companyId;
    if (warehouseId) {
        sql += QStringLiteral(" AND warehouse_id = ?");
        params << *warehouseId;
    }
    const std::function<QList<Product>(SqliteConnection&)> read = [sql, params](SqliteConnection& c) {
        return readProducts(c, sql, params);
    };
    QList<Product> products = co_await m_db->read(read);
    co_return products;
}

QCoro::Task<std::optional<Product>> ArrivalRepository::findByBarcode(QString code, QString companyId,
                                                                     std::optional<QString> warehouseId) {
    QString sql = productSelectSql() + QStringLiteral(" WHERE barcode = ? AND company_id = ?");
    QVariantList params{code, companyId};
    if (warehouseId) {
        sql += QStringLiteral(" AND warehouse_id = ?");
        params << *warehouseId;
    }
    // Several products may carry the same barcode; ordering by name makes the choice among them
    // follow the name, not the storage order.
    sql += QStringLiteral(" ORDER BY name LIMIT 1");
    std::optional<Product> found;
    // An empty code would otherwise match a product stored with an empty barcode.
    if (code.isEmpty()) co_return found;
    try {
        const std::optional<Row> row = co_await m_db->getOptional(sql, params);
        if (row) found = Product::fromJson(*row);
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "ArrivalRepository findByBarcode error:" << errorText(e);
    }
    co_return found;
}

// Checks the receipt, prepares all its rows, then writes the header, the items and the stock
// changes in one transaction. An exception at any step inside leaves none of them behind. The
// checks also run inside the coroutine, so their ArrivalError reaches the caller through the
// awaited task.
QCoro::Task<Arrival> ArrivalRepository::createArrival(Arrival arrival) {
    if (arrival.items().isEmpty()) throw ArrivalError("В приходе нет товаров");
    for (const ArrivalItem& item : arrival.items())
        if (item.quantity() < 1) throw ArrivalError("Количество должно быть не меньше 1");

    // An id supplied by the caller is kept, which lets a repeated posting of the same receipt be
    // recognised below. A generated id is new on each call.
    const QString id = arrival.id().isEmpty() ? newUuid() : arrival.id();
    // Read once, so the header, the items, the stock update and the returned arrival carry the
    // same moment.
    const QDateTime nowTime = m_now();
    const QString now = json::formatDateTime(nowTime);
    const QString status = arrivalStatusName(ArrivalStatus::completed);
    const QVariantMap arrivalRow{{"id", id},
                                 {"company_id", arrival.companyId()},
                                 {"employee_id", variant(arrival.employeeId())},
                                 {"warehouse_id", arrival.warehouseId()},
                                 {"supplier", QVariant()},
                                 {"status", status},
                                 {"total_amount", arrival.totalAmount()},
                                 {"notes", variant(arrival.notes())},
                                 {"created_at", now},
                                 {"updated_at", now}};
    // Missing item ids are generated here, before the transaction, so the local row and its outbox
    // entry share one id.
    QList<QVariantMap> itemRows;
    for (const ArrivalItem& item : arrival.items()) {
        itemRows.append({{"id", item.id().isEmpty() ? newUuid() : item.id()},
                         {"arrival_id", id},
                         {"product_id", item.productId()},
                         {"product_name", item.productName()},
                         {"quantity", item.quantity()},
                         {"cost_price", item.costPrice()},
                         {"selling_price", item.sellingPrice()},
                         {"created_at", now}});
    }

    // Copied to a local so that the lambda captures the pointer itself and not this.
    SyncOutbox* outbox = m_outbox;
    auto post = [=](Transaction& tx) {
        const DocumentScope document(tx);
        // Checked inside the transaction, so no other write can slip in between the check and the
        // insert. It comes before any stock is touched, so posting a receipt twice does not add
        // its goods twice.
        if (tx.getOptional(QStringLiteral("SELECT id FROM arrivals WHERE id = ?"), {id}))
            throw ArrivalError("Этот приход уже проведён");
        tx.execute(kInsertArrival,
                   {id, arrivalRow["company_id"], arrivalRow["employee_id"], arrivalRow["warehouse_id"],
                    QVariant(), status, arrivalRow["total_amount"], arrivalRow["notes"], now, now});
        outbox->enqueueIn(tx, QStringLiteral("arrivals"), QStringLiteral("upsert"), arrivalRow);
        for (const QVariantMap& row : itemRows) {
            tx.execute(kInsertItem, {row["id"], id, row["product_id"], row["product_name"], row["quantity"],
                                     row["cost_price"], row["selling_price"], now});
            outbox->enqueueIn(tx, QStringLiteral("arrival_items"), QStringLiteral("upsert"), row);
        }
        // Stock is changed by the amount received and not set to a total. With 12 in stock and 5
        // received, the local row becomes 17 while the queued move carries 5. Two items of the
        // same product, 3 and 4, make two updates and two moves that add up to 7.
        for (const QVariantMap& row : itemRows) {
            // When no local product has this id, no row changes and no move is queued; the item
            // itself remains in the receipt.
            const ExecuteResult r = tx.execute(
                QStringLiteral("UPDATE products SET quantity = quantity + ?, updated_at = ? WHERE id = ?"),
                {row["quantity"], now, row["product_id"]});
            // The backend adds what arrived to its own stock, whatever other tills sold meanwhile.
            if (r.changes > 0)
                outbox->enqueueMove(tx, QStringLiteral("products"), row["product_id"].toString(),
                                    {{QStringLiteral("quantity"), row["quantity"]}}, false);
        }
    };
    try {
        co_await m_db->writeTransaction(post);
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "ArrivalRepository createArrival error:" << errorText(e);
        // Rethrown after logging, so the caller never takes an unposted receipt for a posted one.
        throw;
    }
    qCDebug(lcArrivals).noquote() << "[ArrivalRepository] Arrival posted:" << id;
    Arrival::Changes posted;
    posted.id = id;
    posted.status = ArrivalStatus::completed;
    posted.updatedAt = nowTime;
    co_return arrival.copyWith(posted);
}

// The answer has three states: true when no product has the barcode, false when at least one does,
// and no value when the query failed. Callers must not read a missing value as "unique".
QCoro::Task<std::optional<bool>> ArrivalRepository::isBarcodeUnique(QString barcode, QString companyId,
                                                                    std::optional<QString> warehouseId) {
    QString sql = QStringLiteral("SELECT COUNT(*) as cnt FROM products WHERE barcode = ? AND company_id = ?");
    QVariantList params{barcode, companyId};
    if (warehouseId) {
        sql += QStringLiteral(" AND warehouse_id = ?");
        params << *warehouseId;
    }
    std::optional<bool> result;
    try {
        const Row row = co_await m_db->get(sql, params);
        result = row.value(QStringLiteral("cnt")).toLongLong() == 0;
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "ArrivalRepository isBarcodeUnique error:" << errorText(e);
    }
    co_return result;
}

// Success is the only value returned; a failed insert arrives as an exception. The one timestamp
// taken here serves both the product and its sibling copies.
QCoro::Task<bool> ArrivalRepository::createProduct(Product product) {
    const QString now = nowText();
    qCInfo(lcArrivals).noquote() << "createProduct: id=" + product.id() + ", name=" + product.name() +
                                        ", barcode=" + product.barcode().value_or(QString()) +
                                        ", warehouseId=" + product.warehouseId();
    try {
        co_await _insertProduct(product, now);
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "ArrivalRepository createProduct error:" << errorText(e);
        throw;
    }
    // Reached only after the product is committed, since a failed insert has already been rethrown
    // above.
    co_await _autoCreateInSiblingWarehouses(product, now);
    qCInfo(lcArrivals).noquote() << "createProduct SUCCESS: " + product.name();
    co_return true;
}

QCoro::Task<> ArrivalRepository::_insertProduct(Product p, QString now) {
    // The row and its queue entry commit together, so the backend gets the product ahead of any
    // receipt that is posted with it later.
    const Row row = productRow(p, now);
    const ProductInsert insert = productInsert(row);
    // The queued row is derived from the same local row, so both describe one state of the
    // product.
    const QVariantMap backendRow = backendProductRow(row);
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [insert, backendRow, outbox](Transaction& tx) {
        tx.execute(insert.sql, insert.params);
        outbox->enqueueIn(tx, QStringLiteral("products"), QStringLiteral("upsert"), backendRow);
    };
    co_await m_db->writeTransaction(write);
}

// Errors stop here because the product already exists by now: passing them on would make a
// successful creation look failed and invite a second attempt.
QCoro::Task<> ArrivalRepository::_autoCreateInSiblingWarehouses(Product product, QString now) {
    try {
        const Row row = productRow(product, now);
        const IdGenerator newId = newUuid;
        const int copied = co_await copyProductIntoSiblings(*m_db, m_outbox, newId, row, now);
        if (copied > 0)
            qCInfo(lcArrivals).noquote()
                << QStringLiteral("Auto-created product in %1 sibling warehouses").arg(copied);
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "Auto-create in siblings failed (non-fatal):" << errorText(e);
    }
}

}  // namespace velkaro
