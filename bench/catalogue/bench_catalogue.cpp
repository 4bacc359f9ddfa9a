// The product list of one warehouse with 50 000 products: the time to load it (local read, records,
// search index and sort, as the product screen gets it) and to filter it again on each keystroke of a
// search, each against raw sqlite3 running the same query in the same run. Prints the ratios.
//
//   bench_catalogue [products]

#include "data/inventory_repository.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "providers/inventory_provider.h"
#include "screens/inventory/product_list_model.h"

#include <sqlite3.h>

#include <qcorotask.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velkaro;

namespace {

template <class T>
T run(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<T> result;
    auto body = [&]() -> QCoro::Task<> {
        result.emplace(co_await task);
        loop.quit();
    };
    auto runner = body();
    if (!result) loop.exec();
    return std::move(*result);
}

void run(QCoro::Task<>&& task) {
    QEventLoop loop;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await task;
        done = true;
        loop.quit();
    };
    auto runner = body();
    if (!done) loop.exec();
}

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kNames[] = {
    "Вода минеральная",   "Сок яблочный", "Чай чёрный",          "Рис девзира", "Мука",
    "Масло подсолнечное", "Сахар",        "Средство для посуды", "Порошок",     "Хлеб"};

// Raw sqlite3: the same rows, every column read out, as a floor for the load.
double rawLoadMs(sqlite3* db, const char* sql, const QByteArray& warehouse, const QByteArray& like = {}) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "company", -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, warehouse.constData(), -1, SQLITE_STATIC);
    if (!like.isEmpty())
        for (int i = 3; i <= 5; ++i) sqlite3_bind_text(stmt, i, like.constData(), -1, SQLITE_STATIC);
    qint64 sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c) sink += sqlite3_column_bytes(stmt, c);
    }
    sqlite3_finalize(stmt);
    if (sink < 0) std::puts("");
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velkaro.db"));
    auto db = run(PowerSyncDb::open(path));
    run(db->execute(QString::fromLatin1(kSyncOutboxDdl)));
    run(db->writeTransaction([count](Transaction& tx) {
        for (int i = 0; i < count; ++i) {
            tx.execute(
                QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, "
                               "barcode, cost_price, selling_price, quantity, min_stock, unit, created_at, "
                               "updated_at) VALUES (?, 'company', 'w1', ?, ?, ?, ?, ?, ?, ?, 10, 'шт', "
                               "'2025-01-10T09:00:00.000000', '2025-01-10T09:00:00.000000')"),
                {QStringLiteral("p%1").arg(i), QStringLiteral("c%1").arg(i % 12),
                 QStringLiteral("%1 %2").arg(QString::fromUtf8(kNames[i % 10])).arg(i),
                 QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')),
                 QStringLiteral("487%1").arg(i, 10, 10, QLatin1Char('0')), 10.0 + i % 500, 15.0 + i % 700,
                 i % 300});
        }
    }));
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);

    InventoryRepository repository(nullptr, db.get());  // no backend: the local read, as offline
    const char* loadSql = "SELECT * FROM products WHERE company_id = ? AND warehouse_id = ? ORDER BY name";

    std::vector<double> loads, rawLoads;
    std::shared_ptr<const ProductCatalogue> catalogue;
    std::vector<qsizetype> order;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        QList<Product> products =
            run(repository.getProducts(QStringLiteral("company"), QStringLiteral("w1")));
        catalogue = std::make_shared<const ProductCatalogue>(std::move(products));
        order = sortedOrder(*catalogue, InventorySortField::name, true);
        loads.push_back(t.nsecsElapsed() / 1e6);
        rawLoads.push_back(rawLoadMs(raw, loadSql, "w1"));
    }

    // Each keystroke of a search: filter the sorted list and hand it to the card model.
    inventory::ProductListModel model;
    const QString typed = QStringLiteral("вода минеральная 12");
    const char* searchSql =
        "SELECT * FROM products WHERE company_id = ? AND warehouse_id = ? AND (name LIKE ? OR sku LIKE ? OR "
        "barcode LIKE ?) ORDER BY name";
    // Where a load's time goes: the local read into row maps, the records, the search index, the sort.
    {
        QElapsedTimer t;
        t.start();
        const Rows rows =
            run(db->getAll(QString::fromLatin1(loadSql), {QStringLiteral("company"), QStringLiteral("w1")}));
        const double read = t.nsecsElapsed() / 1e6;
        t.restart();
        QList<Product> products;
        for (const Row& row : rows) products.append(Product::fromJson(row));
        const double records = t.nsecsElapsed() / 1e6;
        t.restart();
        ProductCatalogue index(products);
        const double indexing = t.nsecsElapsed() / 1e6;
        t.restart();
        const auto sorted = sortedOrder(index, InventorySortField::name, true);
        const double sorting = t.nsecsElapsed() / 1e6;
        std::printf("load breakdown: read %.1f ms, records %.1f ms, search index %.1f ms, sort %.1f ms\n",
                    read, records, indexing, sorting);
    }

    std::vector<double> keys, rawKeys;
    for (int round = 0; round < 3; ++round) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            const QString query = typed.left(n);
            QElapsedTimer t;
            t.start();
            FilteredInventory filtered = filterInventory(catalogue, order, query, kAllCategories);
            model.setList(std::move(filtered), {}, QStringLiteral("сом"));
            keys.push_back(t.nsecsElapsed() / 1e6);
            // sqlite3's LIKE folds only ASCII case; the floor searches the same text as typed.
            rawKeys.push_back(rawLoadMs(raw, searchSql, "w1", "%" + query.toUtf8() + "%"));
        }
    }
    sqlite3_close(raw);

    const double load = medianMs(loads), rawLoad = medianMs(rawLoads);
    const double key = medianMs(keys), rawKey = medianMs(rawKeys);
    const double keyMax = *std::max_element(keys.begin(), keys.end());
    std::printf("catalogue of %d products in one warehouse\n", count);
    std::printf("load list:        %8.2f ms   raw sqlite3 %8.2f ms   ratio %6.2f\n", load, rawLoad,
                load / rawLoad);
    std::printf("filter/keystroke: %8.2f ms   raw sqlite3 %8.2f ms   ratio %6.2f   (worst %.2f ms)\n", key,
                rawKey, key / rawKey, keyMax);
    std::printf("rows shown for \"%s\": %d\n", qPrintable(typed), model.rowCount());
    return 0;
}
