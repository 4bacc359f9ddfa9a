#include "data/arrival_repository.h"

#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"

#include <QUuid>

namespace velkaro {

Q_LOGGING_CATEGORY(lcArrivals, "velkaro.arrivals")

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QVariant orNull(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant();
}
QVariant orNull(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant();
}

const QString kInsertArrival = QStringLiteral(
    "INSERT INTO arrivals (id, company_id, employee_id, warehouse_id, supplier, status, total_amount, notes, "
    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertItem = QStringLiteral(
    "INSERT INTO arrival_items (id, arrival_id, product_id, product_name, quantity, cost_price, "
    "selling_price, "
    "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertProduct = QStringLiteral(
    "INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, barcode, description, "
    "cost_price, selling_price, quantity, unit, min_stock, max_stock, stock_zone, image_url, is_public, "
    "b2c_price, b2c_description, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The backend's product map: "price" and "selling_price" both carry the selling price.
QVariantMap backendProduct(const Product& p, const QString& now) {
    return {{"id", p.id()},
            {"company_id", p.companyId()},
            {"warehouse_id", p.warehouseId()},
            {"category_id", p.categoryId()},
            {"name", p.name()},
            {"sku", orNull(p.sku())},
            {"barcode", orNull(p.barcode())},
            {"description", orNull(p.description())},
            {"cost_price", p.costPrice().value_or(0.0)},
            {"price", p.sellingPrice()},
            {"selling_price", p.sellingPrice()},
            {"quantity", p.quantity()},
            {"min_stock", p.minStock()},
            {"max_stock", p.data().maxStock.value_or(0)},
            {"stock_zone", stockZoneName(p.stockZone())},
            {"image_url", orNull(p.data().imageUrl)},
            {"is_public", p.data().isPublic},
            {"b2c_price", orNull(p.b2cPrice())},
            {"b2c_description", orNull(p.data().b2cDescription)},
            {"created_at", now},
            {"updated_at", now}};
}

}  // namespace

ArrivalRepository::ArrivalRepository(PowerSyncDb* db, SyncOutbox* outbox, SupabaseSync* sync)
    : m_db(db), m_outbox(outbox), m_sync(sync), m_now([] { return QDateTime::currentDateTime(); }) {}

QString ArrivalRepository::nowText() const {
    return json::formatDateTime(m_now());
}

QCoro::Task<QList<Product>> ArrivalRepository::searchProducts(QString companyId,
                                                              std::optional<QString> warehouseId) {
    // The whole warehouse: a barcode scanned at the receipt must find any of its products.
    QString sql = QStringLiteral("SELECT * FROM products WHERE company_id = ?");
    QVariantList params{companyId};
    if (warehouseId) {
        sql += QStringLiteral(" AND warehouse_id = ?");
        params << *warehouseId;
    }
    sql += QStringLiteral(" ORDER BY name");
    QList<Product> products;
    try {
        const Rows rows = co_await m_db->getAll(sql, params);
        products.reserve(rows.size());
        for (const Row& row : rows) products.append(Product::fromJson(row));
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "ArrivalRepository searchProducts error:" << e.what();
        products.clear();
    }
    co_return products;
}

QCoro::Task<Arrival> ArrivalRepository::createArrival(Arrival arrival) {
    if (arrival.items().isEmpty()) throw ArrivalError("В приходе нет товаров");
    for (const ArrivalItem& item : arrival.items())
        if (item.quantity() < 1) throw ArrivalError("Количество должно быть не меньше 1");

    const QString id = arrival.id().isEmpty() ? newId() : arrival.id();
    const QDateTime nowTime = m_now();
    const QString now = json::formatDateTime(nowTime);
    const QString status = arrivalStatusName(ArrivalStatus::completed);
    const QVariantMap arrivalRow{{"id", id},
                                 {"company_id", arrival.companyId()},
                                 {"employee_id", orNull(arrival.employeeId())},
                                 {"warehouse_id", arrival.warehouseId()},
                                 {"supplier", QVariant()},
                                 {"status", status},
                                 {"total_amount", arrival.totalAmount()},
                                 {"notes", orNull(arrival.notes())},
                                 {"created_at", now},
                                 {"updated_at", now}};
    QList<QVariantMap> itemRows;
    for (const ArrivalItem& item : arrival.items()) {
        itemRows.append({{"id", item.id().isEmpty() ? newId() : item.id()},
                         {"arrival_id", id},
                         {"product_id", item.productId()},
                         {"product_name", item.productName()},
                         {"quantity", item.quantity()},
                         {"cost_price", item.costPrice()},
                         {"selling_price", item.sellingPrice()},
                         {"created_at", now}});
    }

    SyncOutbox* outbox = m_outbox;
    auto post = [=](Transaction& tx) {
        if (tx.getOptional(QStringLiteral("SELECT id FROM arrivals WHERE id = ?"), {id}))
            throw ArrivalError("Этот приход уже проведён");
        tx.execute(kInsertArrival,
                   {id, arrivalRow["company_id"], arrivalRow["employee_id"], arrivalRow["warehouse_id"],
                    QVariant(), status, arrivalRow["total_amount"], arrivalRow["notes"], now, now});
        if (outbox) outbox->enqueueIn(tx, QStringLiteral("arrivals"), QStringLiteral("upsert"), arrivalRow);
        for (const QVariantMap& row : itemRows) {
            tx.execute(kInsertItem, {row["id"], id, row["product_id"], row["product_name"], row["quantity"],
                                     row["cost_price"], row["selling_price"], now});
            if (outbox) outbox->enqueueIn(tx, QStringLiteral("arrival_items"), QStringLiteral("upsert"), row);
        }
        // Stock after the lines, so a product on two lines is pushed once with its final quantity.
        for (const QVariantMap& row : itemRows) {
            tx.execute(
                QStringLiteral("UPDATE products SET quantity = quantity + ?, updated_at = ? WHERE id = ?"),
                {row["quantity"], now, row["product_id"]});
        }
        for (const QVariantMap& row : itemRows) {
            const auto stock = tx.getOptional(QStringLiteral("SELECT quantity FROM products WHERE id = ?"),
                                              {row["product_id"]});
            // The backend gets the absolute quantity, never the increment.
            if (stock && outbox)
                outbox->enqueueIn(tx, QStringLiteral("products"), QStringLiteral("update"),
                                  {{"id", row["product_id"]},
                                   {"quantity", stock->value(QStringLiteral("quantity"))},
                                   {"updated_at", now}});
        }
    };
    try {
        co_await m_db->writeTransaction(post);
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "ArrivalRepository createArrival error:" << e.what();
        throw;
    }
    qCDebug(lcArrivals).noquote() << "[ArrivalRepository] Arrival posted:" << id;
    co_return arrival.copyWith(id, std::nullopt, ArrivalStatus::completed, std::nullopt, nowTime);
}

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
        qCWarning(lcArrivals).noquote() << "ArrivalRepository isBarcodeUnique error:" << e.what();
    }
    co_return result;
}

QCoro::Task<bool> ArrivalRepository::createProduct(Product product) {
    const QString now = nowText();
    qCInfo(lcArrivals).noquote() << "createProduct: id=" + product.id() + ", name=" + product.name() +
                                        ", barcode=" + product.barcode().value_or(QString()) +
                                        ", warehouseId=" + product.warehouseId();
    try {
        co_await _insertProduct(product, now);
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "ArrivalRepository createProduct error:" << e.what();
        throw;
    }
    co_await _autoCreateInSiblingWarehouses(product, now);
    qCInfo(lcArrivals).noquote() << "createProduct SUCCESS: " + product.name();
    co_return true;
}

QCoro::Task<> ArrivalRepository::_insertProduct(Product p, QString now) {
    const QVariantList params{p.id(),
                              p.companyId(),
                              p.warehouseId(),
                              p.categoryId(),
                              p.name(),
                              orNull(p.sku()),
                              orNull(p.barcode()),
                              orNull(p.description()),
                              p.costPrice().value_or(0.0),
                              p.sellingPrice(),
                              p.quantity(),
                              p.unit(),
                              p.minStock(),
                              p.data().maxStock.value_or(0),
                              stockZoneName(p.stockZone()),
                              orNull(p.data().imageUrl),
                              p.data().isPublic ? 1 : 0,
                              orNull(p.b2cPrice()),
                              orNull(p.data().b2cDescription),
                              now,
                              now};
    co_await m_db->execute(kInsertProduct, params);
    if (m_sync) co_await m_sync->upsert(QStringLiteral("products"), backendProduct(p, now));
}

QCoro::Task<> ArrivalRepository::_autoCreateInSiblingWarehouses(Product product, QString now) {
    if (product.warehouseId().isEmpty()) co_return;
    try {
        const QVariantList groupParams{product.warehouseId()};
        const auto group = co_await m_db->getOptional(
            QStringLiteral("SELECT group_id FROM warehouses WHERE id = ?"), groupParams);
        const QString groupId = group ? group->value(QStringLiteral("group_id")).toString() : QString();
        if (groupId.isEmpty()) co_return;
        const QVariantList siblingParams{groupId, product.warehouseId()};
        const Rows siblings = co_await m_db->getAll(
            QStringLiteral("SELECT id FROM warehouses WHERE group_id = ? AND id != ? AND is_active = 1"),
            siblingParams);
        if (siblings.isEmpty()) co_return;
        for (const Row& row : siblings) {
            const Product copy = product.copyWith(newId(), 0, row.value(QStringLiteral("id")).toString());
            co_await _insertProduct(copy, now);
        }
        qCInfo(lcArrivals).noquote()
            << QStringLiteral("Auto-created product in %1 sibling warehouses").arg(siblings.size());
    } catch (const std::exception& e) {
        qCWarning(lcArrivals).noquote() << "Auto-create in siblings failed (non-fatal):" << e.what();
    }
}

const vx::Provider<std::shared_ptr<ArrivalRepository>> arrivalRepositoryProvider{
    "arrivalRepository", [](vx::Ref& ref) {
        return std::make_shared<ArrivalRepository>(ref.watch(powerSyncDbProvider), ref.watch(syncOutboxProvider),
                                                   ref.watch(supabaseSyncProvider));
    }};

}  // namespace velkaro
