// The product list of one warehouse with 50 000 products, each figure against a floor measured in the
// same run:
//  - the online load with the product screen's list attached (backend read page by page, cache write,
//    records, search keys, sort, the card model), against raw sqlite3 reading the same rows, and
//    against the same backend pages read alone (what the backend itself takes), each of five rounds
//    against the pages read beside it;
//  - the offline load (the local fallback), against the same raw read;
//  - a keystroke on the product screen (filter the sorted list, hand it to the card model), against
//    raw SQL finding the same rows case-insensitively (Cyrillic folded as the screen folds it);
//  - a keystroke in the goods receipt's catalogue search;
//  - the storefront catalogue's load (read, search keys, list model) and a keystroke of its search,
//    each against raw SQL giving the same rows;
//  - one product changed elsewhere: the CPU time until the list shows it, and the rows read for it;
//  - the peak memory (VmHWM) of the process once the online list is shown.
// Prints the figures and one ROW line per figure for scripts/bench.
//
//   bench_catalogue [products]   (the online figures need VELKARO_TEST_BACKEND_*, as the tests set)

#include "support/backend_env.h"
#include "support/bench_products.h"
#include "support/peak_memory.h"
#include "support/run_task.h"
#include "data/arrival_repository.h"
#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/product_rows.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "providers/arrival_provider.h"
#include "providers/arrival_repository_provider.h"
#include "providers/sales_catalogue_provider.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "screens/arrival/arrival_screen_models.h"
#include "screens/sales/sales_models.h"
#include "screens/inventory/product_list_model.h"
#include "screens/delivery/trivo_catalog_model.h"

#include <sqlite3.h>

#include <qcorotask.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace velkaro;

namespace {

// Runs the event loop until `done` holds or the time is up; false when it never held.
// Sleeps in the event loop between checks, so the process spends no CPU of its own while it waits.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000) {
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(2);
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void row(const char* what, const QString& floor, const QString& measured, const QString& ratio, const char* goal,
         bool holds) {
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\n", what, qPrintable(floor), qPrintable(measured),
                qPrintable(ratio), goal, holds ? "yes" : "NO");
}

QString ms(double v) {
    return QString::number(v, 'f', 1) + QStringLiteral(" ms");
}

QString timesText(double v) {
    return QString::number(v, 'f', 2) + QStringLiteral("×");
}

// Raw sqlite3: the same rows, every column read out, as a floor. Gives the number of rows.
qsizetype rawRead(sqlite3* db, const char* sql, const QList<QByteArray>& params, double* elapsedMs) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    for (int i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, i + 1, params[i].constData(), int(params[i].size()), SQLITE_STATIC);
    qint64 sink = 0;
    qsizetype rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        const int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c) sink += sqlite3_column_bytes(stmt, c);
    }
    sqlite3_finalize(stmt);
    if (sink < 0) std::puts("");
    *elapsedMs = t.nsecsElapsed() / 1e6;
    return rows;
}

// lower(text) as the screen folds it (every alphabet, not only ASCII as SQLite's own lower()).
void foldCase(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray lower = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toLower().toUtf8();
    sqlite3_result_text(context, lower.constData(), int(lower.size()), SQLITE_TRANSIENT);
}

void fillLocal(PowerSyncDb& db, const QString& warehouse, int count) {
    runTask(db.writeTransaction([count, warehouse](Transaction& tx) {
        for (int i = 0; i < count; ++i) {
            tx.execute(
                QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, "
                               "barcode, cost_price, selling_price, quantity, min_stock, unit, created_at, "
                               "updated_at) VALUES (?, 'company', ?, ?, ?, ?, ?, ?, ?, ?, 10, 'шт', "
                               "'2025-01-10T09:00:00.000000', '2025-01-10T09:00:00.000000')"),
                {QStringLiteral("p%1").arg(i), warehouse, QStringLiteral("c%1").arg(i % 12), test::benchProductName(i),
                 QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')),
                 QStringLiteral("487%1").arg(i, 10, 10, QLatin1Char('0')), 10.0 + i % 500, 15.0 + i % 700,
                 i % 300});
        }
    }));
}

// A container with the product list of one warehouse, as the product screen has it.
std::unique_ptr<vx::ProviderContainer> productScreen(PowerSyncDb* db, SyncOutbox* queue, SupabaseClient* client,
                                                     const QString& company, const QString& warehouse,
                                                     std::optional<RowChangeSource> rowChanges = {}) {
    std::vector<vx::Override> overrides{
        powerSyncDbProvider.overrideWithValue(db),
        inventoryRepositoryProvider.overrideWithValue(std::make_shared<InventoryRepository>(client, db, queue)),
        tableChangeSourceProvider.overrideWithValue(noTableChanges()),
        inventoryCompanyIdProvider.overrideWithValue(std::optional<QString>(company)),
        inventoryWarehouseIdProvider.overrideWithValue(std::optional<QString>(warehouse))};
    if (rowChanges) overrides.push_back(rowChangeSourceProvider.overrideWithValue(*rowChanges));
    return std::make_unique<vx::ProviderContainer>(std::move(overrides));
}

struct Online {
    double load = -1;       // median, ms
    double floor = -1;      // raw sqlite3 of the cached rows, median, ms
    double transfer = -1;   // the backend pages alone, median, ms
    double paired = -1;     // median of each round's load over its own pages alone
    double peakMb = 0;
    double changeCpu = -1;  // one product changed elsewhere, CPU ms
    double changeWall = -1;
    int changedRows = -1;   // card rows reported changed
    bool reset = false;     // the card model was reset for it
};

Online runOnline(int count) {
    Online out;
    const auto env = test::BackendEnv::fromEnvironment();
    if (!env.available()) {
        std::fprintf(stderr, "bench_catalogue: no backend; the online figures are skipped\n");
        return out;
    }
    const QString company = QString::fromLatin1(test::kDemoCompanyId);
    const QString runId = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString warehouse = QStringLiteral("bench-w-") + runId;
    SupabaseClient client(QUrl(env.url), QString::fromUtf8(env.key));
    client.setSessionToken(QString::fromUtf8(env.tokenFor(test::kDemoCompanyId, test::kDemoAdminId)));
    test::seedBenchWarehouse(client, company, warehouse, QStringLiteral("Склад замера"), runId, count);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velkaro.db"));
    std::unique_ptr<PowerSyncDb> db = runTask(openPowerSync(path));
    SupabaseSync noBackend(nullptr);
    SyncOutbox queue(db.get(), &noBackend);  // required by the repository; a read queues nothing
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray w8 = warehouse.toUtf8(), c8 = company.toUtf8();

    // The same pages read from the backend alone, nothing done with them: the floor the backend sets.
    const auto readPagesAlone = [&] {
        QElapsedTimer t;
        t.start();
        PostgrestQuery q = client.from(QStringLiteral("products"));
        q.select().eq(QStringLiteral("company_id"), company).eq(QStringLiteral("warehouse_id"), warehouse);
        KeyPager pages(q);
        while (runTask(pages.next())) {
        }
        return t.nsecsElapsed() / 1e6;
    };
    // Let a list's follow-up (its own cache write seen by the local watch) settle.
    const auto settle = [] {
        QElapsedTimer settle;
        settle.start();
        waitFor([&settle] { return settle.elapsed() >= 300; });
    };
    // Each round's load is set against the pages alone read right beside it, first after it and then
    // before it in turn: this machine's speed drifts over seconds, and a ratio of medians taken from
    // different rounds would carry that drift.
    std::vector<double> loads, floors, transfers, ratios;
    for (int round = 0; round < 5; ++round) {
        const bool aloneFirst = round % 2 == 1;
        double alone = -1;
        if (aloneFirst) {
            alone = readPagesAlone();
            settle();
        }
        QElapsedTimer t;
        t.start();
        // A screen of its own each round, its cards' model too (the screen's controller owns one): a
        // screen opened never starts from the list another one showed.
        auto container = productScreen(db.get(), &queue, &client, company, warehouse);
        inventory::ProductListModel model;
        bool shown = false;
        qsizetype seen = -1;
        auto sub = container->listen(filteredInventoryProvider, [&](const FilteredInventoryState& s) {
            if (s.hasValue()) seen = s.value().size();
            if (!s.hasValue() || s.value().size() != count) return;
            model.setList(s.value(), {}, QStringLiteral("сом"));
            shown = true;
        });
        if (!waitFor([&] { return shown; }, 60000)) {
            std::fprintf(stderr, "bench_catalogue: the online list never showed %d products (last %lld)\n", count,
                         qint64(seen));
            return out;
        }
        loads.push_back(t.nsecsElapsed() / 1e6);
        double f = 0;
        rawRead(raw, "SELECT * FROM products WHERE company_id = ? AND warehouse_id = ? ORDER BY name", {c8, w8},
                &f);
        floors.push_back(f);
        if (round == 0) out.peakMb = test::peakMemoryMb();
        settle();
        if (!aloneFirst) alone = readPagesAlone();
        transfers.push_back(alone);
        ratios.push_back(loads.back() / alone);
        std::printf("online round %d: load %.1f ms, pages alone %.1f ms (%s), %.2f×\n", round + 1,
                    loads.back(), alone, aloneFirst ? "before" : "after", ratios.back());
        // The round's screen is gone: its notifier is deleted as the program's event loop would.
        sub.close();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    out.load = medianMs(loads);
    out.floor = medianMs(floors);
    out.peakMb = std::max(out.peakMb, test::peakMemoryMb());
    out.transfer = medianMs(transfers);
    out.paired = medianMs(ratios);

    // One product changed elsewhere: the change arrives as the realtime channel reports it.
    // Shared: the list's notifier may close its subscription after this function has returned.
    const auto deliver = std::make_shared<std::function<void(const PostgresChange&)>>();
    const RowChangeSource changes = [deliver](const QString&, const QString&,
                                              std::function<void(const PostgresChange&)> onChange,
                                              std::function<void()>) {
        *deliver = std::move(onChange);
        return vx::Subscription([deliver] { *deliver = nullptr; });
    };
    {
        auto container = productScreen(db.get(), &queue, &client, company, warehouse, changes);
        inventory::ProductListModel cards;
        int changedRows = 0;
        bool reset = false;
        QObject::connect(&cards, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& a, const QModelIndex& b) { changedRows += b.row() - a.row() + 1; });
        QObject::connect(&cards, &QAbstractItemModel::modelReset, [&] { reset = true; });
        int deliveries = 0;
        auto sub = container->listen(filteredInventoryProvider, [&](const FilteredInventoryState& s) {
            if (!s.hasValue() || s.value().size() != count) return;
            cards.setList(s.value(), {}, QStringLiteral("сом"));
            ++deliveries;
        });
        if (!waitFor([&] { return deliveries > 0 && *deliver; })) return out;
        QElapsedTimer settle;
        settle.start();
        waitFor([&settle] { return settle.elapsed() >= 500; });
        const QString id = QStringLiteral("%1-p%2").arg(runId).arg(count / 2);
        PostgrestQuery update = client.from(QStringLiteral("products"));
        update.update(QJsonObject{{"quantity", 9999}, {"updated_at", "2025-02-01T10:00:00.000000"}})
            .eq(QStringLiteral("id"), id);
        runTask(update.execute());
        changedRows = 0;
        reset = false;
        const int before = deliveries;
        const double cpu0 = cpuMs();
        QElapsedTimer wall;
        wall.start();
        PostgresChange change;
        change.table = QStringLiteral("products");
        change.eventType = QStringLiteral("UPDATE");
        change.record = QJsonObject{{"id", id}, {"company_id", company}, {"warehouse_id", warehouse}};
        (*deliver)(change);
        if (!waitFor([&] { return deliveries > before; }, 30000)) return out;
        out.changeWall = wall.nsecsElapsed() / 1e6;
        out.changeCpu = cpuMs() - cpu0;
        out.changedRows = changedRows;
        out.reset = reset;
    }
    sqlite3_close(raw);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(qEnvironmentVariable("BENCH_LOG_RULES", QStringLiteral("*.debug=false\nvelkaro.*.info=false")));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;

    // Online first, so the peak memory is the product screen's, not the offline figures'.
    const Online online = runOnline(count);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velkaro.db"));
    auto db = runTask(openPowerSync(path));
    fillLocal(*db, QStringLiteral("w1"), count);
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_create_function_v2(raw, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldCase, nullptr,
                               nullptr, nullptr);

    SupabaseSync noBackend(nullptr);
    SyncOutbox queue(db.get(), &noBackend);  // required by the repository; a read queues nothing
    InventoryRepository repository(nullptr, db.get(), &queue);  // no backend: the local read, as offline
    const char* loadSql = "SELECT * FROM products WHERE company_id = ? AND warehouse_id = ? ORDER BY name";

    std::vector<double> loads, rawLoads, readSteps, keySteps, sortSteps;
    std::shared_ptr<const ProductCatalogue> catalogue;
    std::vector<qsizetype> order;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        QList<Product> products = runTask(repository.getProducts(QStringLiteral("company"), QStringLiteral("w1")));
        const double read = t.nsecsElapsed() / 1e6;
        catalogue = runTask(buildCatalogue(std::move(products)));
        const double keyed = t.nsecsElapsed() / 1e6;
        order = sortedOrder(*catalogue, InventorySortField::name, true);
        loads.push_back(t.nsecsElapsed() / 1e6);
        readSteps.push_back(read);
        keySteps.push_back(keyed - read);
        sortSteps.push_back(loads.back() - keyed);
        double f = 0;
        rawRead(raw, loadSql, {"company", "w1"}, &f);
        rawLoads.push_back(f);
    }
    // Where a load's time goes (medians of the rounds above).
    std::printf("offline load steps: read into records %.1f ms, search keys %.1f ms, sort %.1f ms\n",
                medianMs(readSteps), medianMs(keySteps), medianMs(sortSteps));

    // Each keystroke of a search on the product screen: filter the sorted list, hand it to the cards.
    inventory::ProductListModel model;
    const QString typed = QStringLiteral("Вода минеральная 12");
    const char* searchSql =
        "SELECT * FROM products WHERE company_id = ? AND warehouse_id = ? AND (instr(fold(name), ?) > 0 OR "
        "instr(fold(sku), ?) > 0 OR instr(fold(barcode), ?) > 0) ORDER BY name";
    std::vector<double> keys, rawKeys;
    bool sameRows = true;
    for (int round = 0; round < 3; ++round) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            const QString query = typed.left(n);
            QElapsedTimer t;
            t.start();
            FilteredInventory filtered = filterInventory(catalogue, order, query, kAllCategories);
            model.setList(std::move(filtered), {}, QStringLiteral("сом"));
            keys.push_back(t.nsecsElapsed() / 1e6);
            const QByteArray lower = query.toLower().toUtf8();
            double f = 0;
            const qsizetype rawRows = rawRead(raw, searchSql, {"company", "w1", lower, lower, lower}, &f);
            rawKeys.push_back(f);
            sameRows = sameRows && rawRows == model.rowCount();
        }
    }

    // Each keystroke of the goods receipt's catalogue search.
    std::vector<double> receiptKeys;
    {
        auto arrivals = std::make_shared<ArrivalRepository>(db.get(), &queue);
        vx::ProviderContainer container(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(db.get()), arrivalRepositoryProvider.overrideWithValue(arrivals),
            arrivalSessionProvider.overrideWithValue(ArrivalSession{"company", QString("e1"), "w1"})});
        arrival::ArrivalProductModel cards;
        auto sub = container.listen(arrivalProductsSearchProvider, [](const FilteredInventory&) {});
        if (!waitFor([&] { return container.read(arrivalProductsSearchProvider).size() == count; }))
            std::fprintf(stderr, "bench_catalogue: the goods receipt catalogue never loaded\n");
        for (int round = 0; round < 3; ++round) {
            for (qsizetype n = 0; n <= typed.size(); ++n) {
                QElapsedTimer t;
                t.start();
                container.setState(arrivalSearchQueryProvider, typed.left(n));
                cards.setProducts(container.read(arrivalProductsSearchProvider), QStringLiteral("сом"));
                receiptKeys.push_back(t.nsecsElapsed() / 1e6);
            }
        }
    }
    // Each keystroke of the point of sale's catalogue search (trimmed, by name or SKU, by popularity).
    std::vector<double> saleKeys;
    {
        vx::ProviderContainer container(std::vector<vx::Override>{
            powerSyncDbProvider.overrideWithValue(db.get()),
            inventoryRepositoryProvider.overrideWithValue(std::make_shared<InventoryRepository>(nullptr, db.get(), &queue)),
            tableChangeSourceProvider.overrideWithValue(noTableChanges()),
            inventoryCompanyIdProvider.overrideWithValue(QStringLiteral("company")),
            inventoryWarehouseIdProvider.overrideWithValue(QStringLiteral("w1"))});
        sales::SalesProductModel tiles;
        auto sub = container.listen(filteredSalesProductsProvider, [](const SalesProductsState&) {});
        if (!waitFor([&] { return container.read(filteredSalesProductsProvider).valueOr({}).size() == count; }))
            std::fprintf(stderr, "bench_catalogue: the sale catalogue never loaded\n");
        for (int round = 0; round < 3; ++round) {
            for (qsizetype n = 0; n <= typed.size(); ++n) {
                QElapsedTimer t;
                t.start();
                container.setState(salesSearchQueryProvider, typed.left(n));
                tiles.setProducts(container.read(filteredSalesProductsProvider).valueOr({}), QStringLiteral("сом"));
                saleKeys.push_back(t.nsecsElapsed() / 1e6);
            }
        }
    }
    // The storefront catalogue: its load (the warehouse's rows, their search keys, the list model) and
    // each keystroke of its search (name, barcode or SKU; the model reset with the rows that pass).
    std::vector<double> storeLoads, rawStoreLoads, storeKeys, rawStoreKeys;
    bool storeSameRows = true;
    {
        delivery::TrivoCatalogModel storefront;
        const char* storeSql = "SELECT * FROM products WHERE warehouse_id = ? ORDER BY name";
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            storefront.setCatalogue(runTask(buildCatalogue(runTask(repository.warehouseProducts(QStringLiteral("w1"))))));
            storeLoads.push_back(t.nsecsElapsed() / 1e6);
            double f = 0;
            rawRead(raw, storeSql, {"w1"}, &f);
            rawStoreLoads.push_back(f);
        }
        const char* storeSearchSql =
            "SELECT * FROM products WHERE warehouse_id = ? AND (instr(fold(name), ?) > 0 OR "
            "instr(fold(sku), ?) > 0 OR instr(fold(barcode), ?) > 0) ORDER BY name";
        for (int round = 0; round < 3; ++round) {
            for (qsizetype n = 1; n <= typed.size(); ++n) {
                const QString query = typed.left(n);
                QElapsedTimer t;
                t.start();
                storefront.setFilter(query, false);
                storeKeys.push_back(t.nsecsElapsed() / 1e6);
                const QByteArray lower = query.toLower().toUtf8();
                double f = 0;
                const qsizetype rawRows = rawRead(raw, storeSearchSql, {"w1", lower, lower, lower}, &f);
                rawStoreKeys.push_back(f);
                storeSameRows = storeSameRows && rawRows == storefront.rowCount();
            }
        }
    }
    sqlite3_close(raw);

    const double load = medianMs(loads), rawLoad = medianMs(rawLoads);
    const double key = medianMs(keys), rawKey = medianMs(rawKeys);
    const double keyMax = *std::max_element(keys.begin(), keys.end());
    const double receiptMax = *std::max_element(receiptKeys.begin(), receiptKeys.end());
    const double saleMax = *std::max_element(saleKeys.begin(), saleKeys.end());
    std::printf("catalogue of %d products in one warehouse\n", count);
    if (online.load >= 0) {
        std::printf(
            "online load, list shown: %8.1f ms   raw sqlite3 %8.1f ms   ratio %6.2f   (backend pages alone "
            "%.1f ms; "
            "each round against its own pages %.2f×, their median; medians' ratio %.2f×)\n",
            online.load, online.floor, online.load / online.floor, online.transfer, online.paired,
            online.load / online.transfer);
        std::printf("peak memory (VmHWM) with the online list shown: %.0f MB\n", online.peakMb);
        std::printf("one product changed elsewhere: %.1f ms CPU, %.1f ms until shown, %d card row(s) changed%s\n",
                    online.changeCpu, online.changeWall, online.changedRows, online.reset ? ", model reset" : "");
    }
    std::printf("offline load:            %8.1f ms   raw sqlite3 %8.1f ms   ratio %6.2f\n", load, rawLoad,
                load / rawLoad);
    std::printf("filter/keystroke:        %8.2f ms   raw SQL     %8.2f ms   ratio %6.2f   (worst %.2f ms, %s rows)\n",
                key, rawKey, key / rawKey, keyMax, sameRows ? "same" : "DIFFERENT");
    std::printf("goods receipt keystroke: median %.2f ms, worst %.2f ms\n", medianMs(receiptKeys), receiptMax);
    std::printf("point of sale keystroke: median %.2f ms, worst %.2f ms\n", medianMs(saleKeys), saleMax);

    if (online.load >= 0) {
        row("catalogue load, online, list shown (bench/catalogue)", ms(online.floor) + " raw sqlite3",
            ms(online.load), timesText(online.load / online.floor), "≤ 2×", online.load <= 2 * online.floor);
        row("catalogue load, online, list shown, against the backend alone (median of 5 rounds, each against "
            "its own "
            "pages)",
            ms(online.transfer) + " backend pages alone", ms(online.load), timesText(online.paired), "≤ 1.2×",
            online.paired <= 1.2);
    }
    row("catalogue load, offline (bench/catalogue)", ms(rawLoad) + " raw sqlite3", ms(load), timesText(load / rawLoad),
        "≤ 2×", load <= 2 * rawLoad);
    row("keystroke re-filter, products screen", ms(rawKey) + " raw SQL, same rows",
        QStringLiteral("median %1, worst %2").arg(ms(key), ms(keyMax)), timesText(key / rawKey),
        "worst ≤ 16 ms, ≤ 1.5×", sameRows && keyMax <= 16 && key <= 1.5 * rawKey);
    row("keystroke search, goods receipt", QStringLiteral("—"),
        QStringLiteral("median %1, worst %2").arg(ms(medianMs(receiptKeys)), ms(receiptMax)), QStringLiteral("—"),
        "worst ≤ 16 ms", receiptMax <= 16);
    row("keystroke search, point of sale", QStringLiteral("—"),
        QStringLiteral("median %1, worst %2").arg(ms(medianMs(saleKeys)), ms(saleMax)), QStringLiteral("—"),
        "worst ≤ 16 ms", saleMax <= 16);
    const double storeLoad = medianMs(storeLoads), rawStoreLoad = medianMs(rawStoreLoads);
    const double storeKey = medianMs(storeKeys), rawStoreKey = medianMs(rawStoreKeys);
    const double storeKeyMax = *std::max_element(storeKeys.begin(), storeKeys.end());
    std::printf("storefront load:         %8.1f ms   raw sqlite3 %8.1f ms   ratio %6.2f\n", storeLoad, rawStoreLoad,
                storeLoad / rawStoreLoad);
    std::printf("storefront keystroke:    %8.2f ms   raw SQL     %8.2f ms   ratio %6.2f   (worst %.2f ms, %s rows)\n",
                storeKey, rawStoreKey, storeKey / rawStoreKey, storeKeyMax, storeSameRows ? "same" : "DIFFERENT");
    row("storefront catalogue load", ms(rawStoreLoad) + " raw sqlite3", ms(storeLoad),
        timesText(storeLoad / rawStoreLoad), "≤ 2×", storeLoad <= 2 * rawStoreLoad);
    row("keystroke re-filter, storefront catalogue", ms(rawStoreKey) + " raw SQL, same rows",
        QStringLiteral("median %1, worst %2").arg(ms(storeKey), ms(storeKeyMax)), timesText(storeKey / rawStoreKey),
        "worst ≤ 16 ms", storeSameRows && storeKeyMax <= 16);
    if (online.load >= 0) {
        // This process holds the list and its models, not the program's views: the program's own figure is
        // bench/startup's at its sign-in form plus what this adds.
        row("peak memory, products list loaded online, headless (bench/catalogue)", QStringLiteral("—"),
            QString::number(online.peakMb, 'f', 0) + QStringLiteral(" MB"), QStringLiteral("—"), "≤ 200 MB",
            online.peakMb <= 200);
        row("one product changed elsewhere, realtime", QStringLiteral("—"),
            QStringLiteral("%1 CPU, %2 card row(s)%3").arg(ms(online.changeCpu)).arg(online.changedRows)
                .arg(online.reset ? QStringLiteral(", reset") : QString()),
            QStringLiteral("—"), "≤ 50 ms CPU, one card row changed, no reset",
            online.changeCpu >= 0 && online.changeCpu <= 50 && online.changedRows == 1 && !online.reset);
    }
    return 0;
}
