// A keystroke on the product screen as the user sees it: the screen's own view (its grid, cards and
// header) in a window over a local database of 50 000 products; each prefix of a search typed, then the
// search cleared, and each timed from the keystroke to the next frame drawn: the filter, the card model,
// the new cards given to the delegates (made only for rows that come into sight) and the frame rendered.
// Prints the median and the worst, and a ROW for scripts/bench.
//   bench_keystroke [products] [rounds]   (uses $DISPLAY, else the offscreen platform with the software
//   renderer; more rounds than the usual 3 give a profiler more keystrokes to sample)

#include "support/run_task.h"
#include "support/screen_window.h"
#include "support/test_snack_bars.h"

#include "app/provider_scope.h"
#include "data/inventory_repository.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "providers/inventory_provider.h"
#include "providers/inventory_repository_provider.h"
#include "screens/inventory/inventory_screen_controller.h"

#include <QtQml/qqmlextensionplugin.h>
#include <qcorotask.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

using namespace velkaro;

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

const char* const kNames[] = {
    "Вода минеральная",   "Сок яблочный", "Чай чёрный",          "Рис девзира", "Мука",
    "Масло подсолнечное", "Сахар",        "Средство для посуды", "Порошок",     "Хлеб"};

void fill(PowerSyncDb& db, int count) {
    runTask(db.writeTransaction([count](Transaction& tx) {
        for (int i = 0; i < count; ++i)
            tx.execute(
                QStringLiteral("INSERT INTO products (id, company_id, warehouse_id, category_id, name, sku, barcode, "
                               "cost_price, selling_price, quantity, min_stock, unit, created_at, updated_at) VALUES "
                               "(?, 'company', 'w1', ?, ?, ?, ?, ?, ?, ?, 10, 'шт', '2025-01-10T09:00:00.000000', "
                               "'2025-01-10T09:00:00.000000')"),
                {QStringLiteral("p%1").arg(i), QStringLiteral("c%1").arg(i % 12),
                 QStringLiteral("%1 %2").arg(QString::fromUtf8(kNames[i % 10])).arg(i),
                 QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')),
                 QStringLiteral("487%1").arg(i, 10, 10, QLatin1Char('0')), 10.0 + i % 500, 15.0 + i % 700, i % 300});
    }));
}

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QStandardPaths::setTestModeEnabled(true);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QTemporaryDir dir;
    std::unique_ptr<PowerSyncDb> db = runTask(openPowerSync(dir.filePath(QStringLiteral("velkaro.db"))));
    fill(*db, count);
    SupabaseSync noBackend(nullptr);
    SyncOutbox queue(db.get(), &noBackend);  // required by the repository; a read queues nothing
    vx::ProviderContainer container(std::vector<vx::Override>{
        testing::snackBarsOverride(), powerSyncDbProvider.overrideWithValue(db.get()),
        inventoryRepositoryProvider.overrideWithValue(std::make_shared<InventoryRepository>(nullptr, db.get(), &queue)),
        tableChangeSourceProvider.overrideWithValue(noTableChanges()),
        inventoryCompanyIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("company"))),
        inventoryWarehouseIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("w1")))});
    ProviderScope scope(container);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    std::unique_ptr<QObject> holder;
    QQuickWindow* window =
        test::openInWindow(engine, scope, holder, 1280, 800, "InventoryScreen { anchors.fill: parent }");
    if (!window) {
        std::fprintf(stderr, "bench_keystroke: the product screen did not open\n");
        return 1;
    }
    QQuickItem* grid = test::findItem(window->contentItem(), QStringLiteral("productGrid"));
    auto* screen = holder->findChild<inventory::InventoryScreenController*>();
    if (!grid || !screen ||
        !waitFor([&] { return grid->property("count").toInt() == count; }, 120000)) {
        std::fprintf(stderr, "bench_keystroke: the product screen never showed %d products\n", count);
        return 1;
    }

    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    waitFor([] { return false; }, 300);  // the first frames settle

    // A keystroke: the text as the field hands it over, then the next frame drawn. The part until the
    // screen has its new list (filter, card model) is kept apart from the rest (delegates, drawing).
    std::vector<double> modelParts;
    // The cards kept over a search show the new products: every card the grid has names its row's
    // product (the first row alone often keeps its product over a keystroke and would prove nothing).
    bool stale = false;
    const auto checkCards = [&] {
        QAbstractItemModel* cards = screen->products();
        if (cards->rowCount() == 0) return;
        QQuickItem* first = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
        if (!first) stale = true;
        for (int row = 0; row < cards->rowCount(); ++row) {
            QQuickItem* card = nullptr;
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, card), Q_ARG(int, row));
            if (!card) {
                if (row > 0) break;  // past the cards made for the page
                continue;
            }
            QQuickItem* name = test::findItem(card, QStringLiteral("productName"));
            if (!name || name->property("text").toString() != cards->index(row, 0).data().toString()) stale = true;
        }
    };
    const auto keystroke = [&](const QString& text) {
        swapped = false;
        QElapsedTimer t;
        t.start();
        screen->setSearchQuery(text);
        modelParts.push_back(t.nsecsElapsed() / 1e6);
        window->update();
        if (!waitFor([&] { return swapped; }, 5000)) return -1.0;
        const double ms = t.nsecsElapsed() / 1e6;
        checkCards();
        return ms;
    };
    const QString typed = QStringLiteral("Вода минеральная 12");
    std::vector<double> keys, clears;
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype n = 1; n <= typed.size(); ++n) keys.push_back(keystroke(typed.left(n)));
        clears.push_back(keystroke(QString()));
        if (grid->property("count").toInt() != count) {
            std::fprintf(stderr, "bench_keystroke: clearing the search showed %d products, not %d\n",
                         grid->property("count").toInt(), count);
            return 1;
        }
    }
    if (stale) {
        std::fprintf(stderr, "bench_keystroke: a card showed another product than its row\n");
        return 1;
    }
    if (std::any_of(keys.begin(), keys.end(), [](double v) { return v < 0; }) ||
        std::any_of(clears.begin(), clears.end(), [](double v) { return v < 0; })) {
        std::fprintf(stderr, "bench_keystroke: a keystroke drew no frame\n");
        return 1;
    }
    const double worstKey = *std::max_element(keys.begin(), keys.end());
    const double worstClear = *std::max_element(clears.begin(), clears.end());
    const double worst = std::max(worstKey, worstClear);
    std::printf("keystroke through the product screen's view, %d products (%s): median %.1f ms, worst typing %.1f ms, "
                "worst clearing %.1f ms; of it the filter and the card model: median %.1f ms, worst %.1f ms\n",
                count, qPrintable(QGuiApplication::platformName()), medianMs(keys), worstKey, worstClear,
                medianMs(modelParts), *std::max_element(modelParts.begin(), modelParts.end()));
    // Each keystroke as the whole/the filter and card model part, in the order typed.
    std::printf("per keystroke (ms):");
    const qsizetype perRound = typed.size() + 1;
    for (size_t k = 0; k < modelParts.size(); ++k) {
        const bool clear = (qsizetype(k) + 1) % perRound == 0;
        const double whole = clear ? clears[k / size_t(perRound)] : keys[k - k / size_t(perRound)];
        std::printf("%s %.1f/%.1f", clear ? " clearing" : "", whole, modelParts[k]);
    }
    std::printf("\n");
    std::printf("ROW\tworst keystroke through the view, products screen, clearing too (bench/keystroke)\t—\t"
                "median %.1f ms, worst %.1f ms\t—\t≤ 16 ms\t%s\n",
                medianMs(keys), worst, worst <= 16 ? "yes" : "NO");
    holder.reset();
    return 0;
}
