// The transfer screen's controllers over the application's own root on a real SQLite file: the
// catalogue's scan-or-search and taps, the invoice pane's lines, valuation texts and send button
// (sent once while a first send waits on the database), and the incoming and outgoing tabs (cards,
// acceptance counts, what each settlement writes, refreshes and says).

#include "data/power_sync_db.h"
#include "data/secure_store.h"
#include "data/sync/sync_outbox.h"
#include "data/transfer_repository.h"
#include "providers/auth_provider.h"
#include "providers/inventory_provider.h"
#include "providers/preferences_provider.h"
#include "providers/transfer_lists_provider.h"
#include "providers/transfer_provider.h"
#include "providers/transfer_repository_provider.h"
#include "screens/common/picked_photos.h"
#include "screens/transfer/transfer_screen_controller.h"
#include "screens/transfer/transfer_tab_controller.h"
#include "support/settle.h"
#include "support/stored_session.h"
#include "support/test_root.h"
#include "support/test_snack_bars.h"
#include "utils/snack_bar.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace velkaro;
using velkaro::test::storedOwnerSession;
using namespace velkaro::transfer;

namespace {

// The product table is not consulted: name and barcode are stored as given and the cost is a fixed
// 10, so an id such as x3 may belong to no seeded product.
TransferItem line(const QString& productId, const QString& name, int quantity, const QString& barcode) {
    TransferItem::Data d;
    d.productId = productId;
    d.productName = name;
    d.productBarcode = barcode;
    d.quantitySent = quantity;
    d.costPrice = 10;
    return TransferItem(d);
}

// Both warehouse names are derived from the ids: w-1 becomes "Склад" and any other id "Магазин",
// matching the two rows init() seeds. Id and status are left unset here; tests that need the id
// take it from what send() returns.
Transfer makeTransfer(const QString& from, const QString& to, QList<TransferItem> items,
                  std::optional<QString> notes = std::nullopt) {
    Transfer::Data d;
    d.companyId = "c-1";
    d.fromWarehouseId = from;
    d.toWarehouseId = to;
    d.fromWarehouseName = from == "w-1" ? "Склад" : "Магазин";
    d.toWarehouseName = to == "w-1" ? "Склад" : "Магазин";
    d.senderEmployeeName = "Айгуль";
    d.senderNotes = std::move(notes);
    d.items = std::move(items);
    return Transfer(d);
}

// A hidden bar reads as an empty string, so comparing with QString() means "nothing was said",
// even if the bar still keeps an older message.
QString snack() {
    return testing::snackBars().isVisible() ? testing::snackBars().message() : QString();
}

}  // namespace

// Each test starts from the root and rows that init() builds, signed in with w-1 selected.
// Incoming transfers are therefore made from w-2 to w-1 and outgoing ones the other way. Tests
// drive the controllers as the screen would, then check three things: the text of the snack bar,
// the controller's own state and the rows in the database.
class TestTransferScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the container that the controllers attach to. Tests keep their controllers in local
    // variables, so these are destroyed on return, before cleanup() drops the root.
    std::unique_ptr<AppRoot> m_root;

    vx::ProviderContainer& c() { return m_root->container(); }
    // The container's own database object, so rows written by a test reach the same instance the
    // controllers read from.
    PowerSyncDb& db() { return *c().read(powerSyncDbProvider); }
    void exec(const QString& sql, const QVariantList& params = {}) { runTask(db().execute(sql, params)); }
    // Takes the first column of the returned row, so a query should select a single value.
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        return runTask(db().get(sql, params)).first();
    }
    // Goes through the repository and not the screen, so the sender's stock moves as in a real
    // send: one piece of p2 sent from w-1 takes its quantity from 3 to 2.
    QString send(const Transfer& t) {
        return runTask(c().read(transferRepositoryProvider)->createTransfer(t)).id();
    }

    // The width is set before attaching, so the screen starts in the requested layout. The wait
    // covers the catalogue alone; tests that use destinations wait for destinationStatus()
    // themselves.
    std::unique_ptr<TransferScreenController> openScreen(int width = 1280) {
        auto screen = std::make_unique<TransferScreenController>();
        screen->setWindowWidth(width);
        screen->attach(&c());
        // QTRY_COMPARE leaves the function with a bare return on failure, which a function
        // returning a value can't do. The lambda gives it a void body; after a failure the screen
        // is still returned and the test is already marked as failed.
        [&] { QTRY_COMPARE(screen->catalogueStatus(), int(TransferScreenController::Ready)); }();
        return screen;
    }
    // The direction has to be set before attach(), which starts from the list that setOutgoing()
    // chose. Ready also holds for an empty list, so count() can be checked straight after this
    // returns.
    std::unique_ptr<TransferTabController> openTab(bool outgoing) {
        auto tab = std::make_unique<TransferTabController>();
        tab->setOutgoing(outgoing);
        tab->attach(&c());
        [&] { QTRY_COMPARE(tab->status(), int(TransferTabController::Ready)); }();
        return tab;
    }
    // Gives the position in the grid as it is shown now, or -1 when the product is not there. Look
    // the row up again after a change instead of keeping it, since the grid follows the products
    // table.
    int rowOf(TransferScreenController& s, const QString& id) {
        const QList<Product>& shown = s.productModel().products();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].id() == id) return i;
        return -1;
    }
    void hideSnack() { testing::snackBars().hide(); }

private slots:
    // Test mode redirects the standard locations, so the picture test writes into a test folder
    // and not the user's real application data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        // m_dir lives as long as the test object and the path is the same each time, so leftovers
        // of the previous test have to go before the root opens the file. On the first run there
        // is nothing to remove, and the result is ignored.
        QFile::remove(m_dir.filePath("velkaro.db"));
        QFile::remove(m_dir.filePath("velkaro.db.ini"));
        m_root = testing::makeRoot(m_dir.filePath("velkaro.db"), {testing::snackBarsOverride()});
        exec("INSERT INTO warehouses (id, organization_id, group_id, name) VALUES "
             "('w-1', 'c-1', 'g1', 'Склад'), ('w-2', 'c-1', 'g1', 'Магазин')");
        // The stock figures matter to the tests: p1 has 2 pieces, p2 has 3 and no cost price, p3
        // has none. q1 and q2 are the w-2 counterparts of p1 and p2 with the same names and
        // barcodes, which is how goods sent from w-2 end up in w-1's own rows.
        exec("INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, cost_price, "
             "selling_price, image_url) VALUES "
             "('p1', 'c-1', 'w-1', 'Чай зелёный', '111', 2, 150, 200, NULL), "
             "('p2', 'c-1', 'w-1', 'Кофе', '222', 3, NULL, 300, NULL), "
             "('p3', 'c-1', 'w-1', 'Апельсин', '333', 0, 10, 20, NULL), "
             "('q1', 'c-1', 'w-2', 'Чай зелёный', '111', 20, 150, 200, NULL), "
             "('q2', 'c-1', 'w-2', 'Кофе', '222', 20, 150, 200, NULL)");
        // The session must be in the store before the auth notifier initializes, because that is
        // when it is restored.
        c().read(secureStoreProvider)
            ->write(QString::fromLatin1(AuthNotifier::kStoredSessionKey), storedOwnerSession());
        runTask(c().notifier(authProvider)->initialized());
        // Checks the ground the tests stand on: with another warehouse selected, the catalogue and
        // both tabs would show different rows and later failures would mislead.
        QCOMPARE(c().read(selectedWarehouseIdProvider), std::optional<QString>("w-1"));
        // A message shown while starting up would otherwise be taken by snack() for one the test
        // caused.
        hideSnack();
    }

    void cleanup() {
        // A flush still running would outlive its queue.
        QTRY_VERIFY(!c().read(syncOutboxProvider)->isFlushing());
        // The next init() deletes the database file, so the root that has it open must be gone by
        // then.
        m_root.reset();
        hideSnack();
    }

    // ---- the new-transfer page ----

    void layoutSwitchesAtNineHundred() {
        // 900 belongs to the wide layout and 899 is the first narrow width. The second check also
        // shows that a width change takes effect on a screen that is already attached.
        auto s = openScreen(900);
        QVERIFY(s->wide());
        s->setWindowWidth(899);
        QVERIFY(!s->wide());
    }

    void scanOrSearchOnEnter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::newRow("unknown code") << "999" << "Позиция с этим штрих-кодом не существует" << 0;
        // "Кофе" is the exact name of a product in stock, yet Enter matches barcodes and not
        // names, so it is refused like an unknown code.
        QTest::newRow("name is not a code") << "Кофе" << "Позиция с этим штрих-кодом не существует" << 0;
        QTest::newRow("out of stock") << "333" << "\"Апельсин\" — нет в наличии" << 0;
        QTest::newRow("found, spaces trimmed") << "  222 " << "\"Кофе\" добавлен в перемещение" << 1;
    }
    void scanOrSearchOnEnter() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, lines);
        auto s = openScreen();
        QCOMPARE(rowOf(*s, "p3"), -1);  // out of stock: not in the grid, yet Enter finds it
        QSignalSpy cleared(s.get(), &TransferScreenController::searchCleared);
        // The query is set first, as typing would do, so that there is something to clear. The
        // checks below expect the controller and the provider to be emptied together, after a
        // refused code as well as a found one.
        s->setSearchQuery(typed);
        s->scanOrSearch(typed);
        QCOMPARE(snack(), message);
        QCOMPARE(s->lineCount(), lines);
        QCOMPARE(s->searchQuery(), QString());
        QCOMPARE(c().read(transferSearchQueryProvider), QString());
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(cleared.first().first().toBool(), true);  // wide: the field takes the focus again
    }

    // p1 has 2 pieces: two taps fill the line without a message, the third is refused with one and
    // the count stays at 2.
    void tapsStopAtTheStock() {
        auto s = openScreen();
        s->tapProduct(rowOf(*s, "p1"));
        s->tapProduct(rowOf(*s, "p1"));
        QCOMPARE(snack(), QString());
        s->tapProduct(rowOf(*s, "p1"));
        QCOMPARE(snack(), QStringLiteral("\"Чай зелёный\" — нет в наличии"));
        QCOMPARE(s->pieceCount(), 2);
        QCOMPARE(s->lineModel().data(s->lineModel().index(0), TransferLineModel::DetailRole).toString(),
                 QStringLiteral("сом 150 (себест.) · В наличии: 2 шт"));
        s->increment(0);  // at the stock: nothing, silently
        QCOMPARE(s->pieceCount(), 2);
    }

    // p1 goes 1, 2, 1 and both lines remain; the next minus removes it. p2 then moves up to row 0,
    // so the last call with the same index takes p2's single piece and empties the invoice.
    void minusAtOneRemovesTheLine() {
        auto s = openScreen();
        s->tapProduct(rowOf(*s, "p1"));
        s->tapProduct(rowOf(*s, "p2"));
        s->increment(0);
        s->decrement(0);
        QCOMPARE(s->lineCount(), 2);
        s->decrement(0);
        QCOMPARE(s->lineCount(), 1);
        s->decrement(0);
        QCOMPARE(s->lineCount(), 0);
        QCOMPARE(s->pieceCount(), 0);
    }

    void valuationTexts() {
        // Changed before the screen opens, so the catalogue loads the new price. One piece at
        // 1234567.89 plus p2 at 0 rounds to 1 234 568, which tests both the rounding and the digit
        // grouping.
        exec("UPDATE products SET cost_price = 1234567.89, quantity = 1 WHERE id = 'p1'");
        auto s = openScreen();
        s->tapProduct(rowOf(*s, "p1"));
        s->tapProduct(rowOf(*s, "p2"));
        QCOMPARE(s->footerLabel(), QStringLiteral("Итого (себест.):"));
        QCOMPARE(s->footerAmount(), QStringLiteral("сом 1 234 568"));  // rounded; p2 has no cost: 0
        QCOMPARE(s->pricingNote(), QStringLiteral("Товар оценивается по себестоимости"));

        // Mode 1 values the same lines at the selling price: 200 for p1 plus 300 for p2 gives 500.
        // Lines already added are valued again, with no need to rebuild the invoice.
        s->setPricingMode(1);
        QCOMPARE(s->footerLabel(), QStringLiteral("Итого (продажа):"));
        QCOMPARE(s->footerAmount(), QStringLiteral("сом 500"));
        QCOMPARE(s->lineModel().data(s->lineModel().index(1), TransferLineModel::DetailRole).toString(),
                 QStringLiteral("сом 300 (продажа) · В наличии: 3 шт"));

        // Mode 2 carries no valuation. The footer's amount becomes an empty string, while
        // totalText() still formats a zero.
        s->setPricingMode(2);
        QCOMPARE(s->footerLabel(), QStringLiteral("Простое перемещение"));
        QCOMPARE(s->footerAmount(), QString());
        QCOMPARE(s->totalText(), QStringLiteral("сом 0"));  // the narrow bar still shows an amount
        QCOMPARE(s->pricingNote(), QStringLiteral("Без суммы · Не влияет на аналитику"));
        QCOMPARE(s->lineModel().data(s->lineModel().index(0), TransferLineModel::DetailRole).toString(),
                 QStringLiteral("без оценки · В наличии: 1 шт"));
    }

    void sendNeedsLinesAndDestination() {
        auto s = openScreen();
        QTRY_COMPARE(s->destinationStatus(), int(TransferScreenController::Ready));
        QCOMPARE(s->destinationNames(), QStringList{"Магазин"});
        // Nothing is preselected, even when there is a single possible destination; w-1 itself is
        // not offered, being the sender.
        QCOMPARE(s->destinationIndex(), -1);
        QVERIFY(!s->canSend());
        s->setDestination(0);
        QVERIFY(!s->canSend());  // no lines yet
        s->tapProduct(rowOf(*s, "p1"));
        QVERIFY(s->canSend());
        QCOMPARE(s->destinationIndex(), 0);
        s->send();
        // Checked before settle(): sending is blocked from the moment of the press, not from the
        // moment the write ends.
        QVERIFY(!s->canSend());
        QVERIFY(settle(*s));
        QCOMPARE(snack(), QStringLiteral("Перемещение отправлено!"));
        // Success resets both the lines and the destination, so the next transfer starts from
        // nothing.
        QCOMPARE(s->lineCount(), 0);
        QCOMPARE(s->destinationIndex(), -1);
        // The outgoing badge follows the local rows the send wrote.
        QTRY_COMPARE(s->outgoingCount(), 1);
    }

    void noDestinationsKeepsSendDisabled() {
        // Destinations come from the sender's group. Without a group w-1 has none, although w-2 is
        // still in g1.
        exec("UPDATE warehouses SET group_id = NULL WHERE id = 'w-1'");
        auto s = openScreen();
        QTRY_COMPARE(s->destinationStatus(), int(TransferScreenController::Ready));
        QCOMPARE(s->destinationNames(), QStringList());  // the pane shows "Нет доступных складов"
        s->tapProduct(rowOf(*s, "p1"));
        // Index 0 is out of range for the empty list and must leave the destination unset. send()
        // is then called despite canSend() being false, to show that the controller itself refuses
        // and doesn't rely on a disabled button.
        s->setDestination(0);
        QVERIFY(!s->canSend());
        s->send();
        QVERIFY(settle(*s));
        QCOMPARE(value("SELECT COUNT(*) FROM transfers").toInt(), 0);
    }

    // A double press while the first send waits on the database makes one transfer.
    void doublePressSendsOnce() {
        auto s = openScreen();
        QTRY_COMPARE(s->destinationStatus(), int(TransferScreenController::Ready));
        s->tapProduct(rowOf(*s, "p2"));
        s->setDestination(0);
        sqlite3* blocker = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_dir.filePath("velkaro.db")).constData(), &blocker), SQLITE_OK);
        // A second connection takes SQLite's write lock, so the application's first send can read
        // but can't write until the ROLLBACK below.
        QCOMPARE(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        s->send();
        s->send();
        // Running the event loop lets the first send get as far as the lock. The second press came
        // before that and the third comes after it, so both moments are covered.
        QTest::qWait(50);
        s->send();
        QVERIFY(s->sending());
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker);
        QVERIFY(settle(*s));
        QVERIFY(!s->sending());
        QCOMPARE(value("SELECT COUNT(*) FROM transfers").toInt(), 1);
        // One piece left the stock of 3. A second transfer would have brought it down to 1.
        QCOMPARE(value("SELECT quantity FROM products WHERE id = 'p2'").toInt(), 2);
    }

    // A picture is read from disk only inside the application's own folders or when picked here.
    void tilePicturesReadNoForeignPath() {
        QTemporaryDir elsewhere;
        const QString foreign = elsewhere.filePath("a.png");
        const QString appDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // writableLocation() returns a path without creating the folder, so opening the file could
        // fail without this.
        QDir().mkpath(appDir);
        const QString own = QDir(appDir).filePath("tile.png");
        for (const QString& path : {foreign, own}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte is not a valid image, but the test compares the URL the model offers, and
            // nothing here decodes the file.
            f.write("x");
        }
        exec("UPDATE products SET image_url = ? WHERE id = 'p1'", {foreign});
        exec("UPDATE products SET image_url = ? WHERE id = 'p2'", {own});
        auto s = openScreen();
        const auto photo = [&](const QString& id) {
            return s->productModel().data(s->productModel().index(rowOf(*s, id)), TransferProductModel::PhotoRole).toUrl();
        };
        // Waiting for p2's picture first gives the empty URL of p1 its meaning: it is refused, not
        // merely late. The expected path is canonical because the model's is, which matters where
        // a folder is reached through a symbolic link.
        QTRY_COMPARE(photo("p2"), QUrl::fromLocalFile(QFileInfo(own).canonicalFilePath()));
        QCOMPARE(photo("p1"), QUrl());
        // The same path becomes readable once it counts as picked. That record outlives this
        // test's root, so it is cleared below to keep it from other tests.
        velkaro::rememberPickedPhoto(foreign);
        QVERIFY(!velkaro::photoSource(foreign).isEmpty());
        velkaro::forgetPickedPhotosForTesting();
        // This file lies in the application's data folder and not in a temporary directory, so
        // nothing else here removes it.
        QFile::remove(own);
    }

    // ---- the incoming and outgoing tabs ----

    void emptyTabs() {
        for (bool outgoing : {false, true}) {
            auto tab = openTab(outgoing);
            QCOMPARE(tab->count(), 0);
        }
    }

    void cardsShowThreeLinesAndTheRest() {
        // Five lines give three on the card and "ещё 2" for the rest. x3 to x5 match no product,
        // so the card has to be built from the transfer's own lines.
        send(makeTransfer("w-2", "w-1",
                      {line("q1", "A", 1, "111"), line("q2", "B", 1, "222"), line("x3", "C", 1, "3"),
                       line("x4", "D", 1, "4"), line("x5", "E", 1, "5")},
                      QString("хрупкое")));
        send(makeTransfer("w-2", "w-1", {}));
        auto tab = openTab(false);
        QCOMPARE(tab->count(), 2);
        TransferCardModel& m = tab->cardModel();
        // Newest first: the transfer without lines.
        QCOMPARE(m.data(m.index(0), TransferCardModel::LinesRole).toList().size(), 0);
        QCOMPARE(m.data(m.index(0), TransferCardModel::MoreRole).toString(), QString());
        QCOMPARE(m.data(m.index(0), TransferCardModel::CommentRole).toString(), QString());
        QCOMPARE(m.data(m.index(1), TransferCardModel::TitleRole).toString(), QStringLiteral("От: Магазин"));
        QCOMPARE(m.data(m.index(1), TransferCardModel::SenderRole).toString(), QStringLiteral("Отправил: Айгуль"));
        QCOMPARE(m.data(m.index(1), TransferCardModel::StatusRole).toString(), QStringLiteral("Ожидает"));
        QCOMPARE(m.data(m.index(1), TransferCardModel::CommentRole).toString(), QStringLiteral("💬 хрупкое"));
        QCOMPARE(m.data(m.index(1), TransferCardModel::LinesRole).toList().size(), 3);
        QCOMPARE(m.data(m.index(1), TransferCardModel::MoreRole).toString(),
                 QStringLiteral("... ещё 2 позиции"));

        // Both transfers go to w-1, so neither may appear among its outgoing ones.
        auto out = openTab(true);
        QCOMPARE(out->count(), 0);
    }

    void acceptCountsStayWithinBounds() {
        send(makeTransfer("w-2", "w-1", {line("q1", "Чай зелёный", 2, "111"), line("q2", "Кофе", 1, "222")}));
        auto tab = openTab(false);
        QSignalSpy asked(tab.get(), &TransferTabController::acceptRequested);
        tab->openAccept(0);
        QCOMPARE(asked.size(), 1);
        AcceptLineModel& m = tab->acceptLineModel();
        // Packs a row's count and its full flag into one text: "2+" is 2 pieces with the whole
        // line accepted, "1-" is 1 piece and short. Counts start at the quantity sent.
        const auto at = [&](int row) {
            return QString::number(m.data(m.index(row), AcceptLineModel::CountRole).toInt()) +
                   (m.data(m.index(row), AcceptLineModel::FullRole).toBool() ? "+" : "-");
        };
        QCOMPARE(at(0), QStringLiteral("2+"));  // green at full
        tab->stepCount(0, 1);                   // at quantity sent: nothing
        QCOMPARE(at(0), QStringLiteral("2+"));
        tab->stepCount(0, -1);
        QCOMPARE(at(0), QStringLiteral("1-"));  // amber below
        tab->stepCount(1, -1);
        tab->stepCount(1, -1);  // at 0: nothing
        QCOMPARE(at(1), QStringLiteral("0-"));
        QCOMPARE(tab->pricingTag(), QStringLiteral("По себестоимости"));
        QCOMPARE(tab->dialogFrom(), QStringLiteral("От: Магазин"));
    }

    // Each action: what it writes, the lists, count and products that follow, and its message.
    void acceptWritesRefreshesAndSays() {
        const QString id = send(makeTransfer("w-2", "w-1", {line("q1", "Чай зелёный", 2, "111"), line("q2", "Кофе", 1, "222")}));
        auto s = openScreen();
        auto tab = openTab(false);
        QTRY_COMPARE(s->incomingCount(), 1);
        tab->openAccept(0);
        // Brings the second line from 1 to 0, so 2 of the 3 pieces sent are accepted and the
        // status becomes partiallyAccepted.
        tab->stepCount(1, -1);
        tab->confirmAccept(QString());
        tab->confirmAccept(QString());  // a second confirmation of the same dialog does nothing
        QVERIFY(settle(*tab));
        QCOMPARE(snack(), QStringLiteral("Перемещение принято!"));
        QCOMPARE(value("SELECT status FROM transfers WHERE id = ?", {id}).toString(),
                 QStringLiteral("partiallyAccepted"));
        // An empty comment is stored as NULL, unlike one made of spaces, which the reject test
        // finds kept as typed.
        QVERIFY(value("SELECT receiver_notes FROM transfers WHERE id = ?", {id}).isNull());
        // 2 in stock plus 2 accepted. The goods sent as q1 are added to w-1's p1, and a doubled
        // confirmation would show here as 6.
        QCOMPARE(value("SELECT quantity FROM products WHERE id = 'p1'").toInt(), 4);
        QTRY_COMPARE(tab->count(), 0);
        // The screen and the tab are separate controllers that share just the container, so this
        // count has to follow the data without the tab telling the screen.
        QTRY_COMPARE(s->incomingCount(), 0);
        // The catalogue follows the products table: p1 now shows 4.
        QTRY_COMPARE(s->productModel().products().at(rowOf(*s, "p1")).quantity(), 4);
    }

    void rejectAndCancelWriteAndSay() {
        const QString in = send(makeTransfer("w-2", "w-1", {line("q1", "Чай зелёный", 2, "111")}));
        const QString out = send(makeTransfer("w-1", "w-2", {line("p2", "Кофе", 1, "222")}));
        // Sending already took the piece from w-1 (3 to 2); the cancel at the end must bring it
        // back to 3.
        QCOMPARE(value("SELECT quantity FROM products WHERE id = 'p2'").toInt(), 2);
        auto inbox = openTab(false);
        auto outbox = openTab(true);
        QCOMPARE(outbox->cardModel().data(outbox->cardModel().index(0), TransferCardModel::TitleRole).toString(),
                 QStringLiteral("Куда: Магазин"));

        // Opening fixes which transfer is meant, since the confirming call takes no row.
        // Confirming without opening first would have no target.
        inbox->openReject(0);
        QCOMPARE(inbox->rejectText(), QStringLiteral("Все товары будут возвращены на склад \"Магазин\""));
        inbox->confirmReject(QStringLiteral("  "));  // spaces are sent as typed
        QVERIFY(settle(*inbox));
        QCOMPARE(snack(), QStringLiteral("Перемещение отклонено"));
        QCOMPARE(testing::snackBars().color().rgb(), QColor(0xF5, 0x9E, 0x0B).rgb());  // amber
        QCOMPARE(value("SELECT status FROM transfers WHERE id = ?", {in}).toString(), QStringLiteral("rejected"));
        QCOMPARE(value("SELECT receiver_notes FROM transfers WHERE id = ?", {in}).toString(), QStringLiteral("  "));
        QTRY_COMPARE(inbox->count(), 0);

        outbox->openCancel(0);
        outbox->confirmCancel();
        QVERIFY(settle(*outbox));
        QCOMPARE(snack(), QStringLiteral("Перемещение отменено, товары возвращены"));
        QCOMPARE(value("SELECT status FROM transfers WHERE id = ?", {out}).toString(), QStringLiteral("cancelled"));
        QCOMPARE(value("SELECT quantity FROM products WHERE id = 'p2'").toInt(), 3);
        QTRY_COMPARE(outbox->count(), 0);
    }

    void notificationsOffSilenceSuccess() {
        // Set before the action, as the message is decided when the settlement ends. Only the text
        // is silenced: the list still has to empty.
        c().read(sharedPreferencesProvider)->setBool(QString::fromLatin1(NotificationSettingsNotifier::preferenceKey), false);
        send(makeTransfer("w-2", "w-1", {line("q1", "Чай зелёный", 1, "111")}));
        auto tab = openTab(false);
        tab->openAccept(0);
        tab->confirmAccept(QStringLiteral("ок"));
        QVERIFY(settle(*tab));
        QCOMPARE(snack(), QString());
        QTRY_COMPARE(tab->count(), 0);
    }

    // Settled elsewhere after the list was read: the refusal is said, nothing is written.
    void refusalShowsItsText() {
        const QString id = send(makeTransfer("w-2", "w-1", {line("q1", "Чай зелёный", 1, "111")}));
        auto tab = openTab(false);
        tab->openAccept(0);
        // Written straight to the table to stand for a change made elsewhere while the dialog is
        // open. The confirmation must look at the stored status and not at the card it was opened
        // from; otherwise p1 would go from 2 to 3.
        exec("UPDATE transfers SET status = 'cancelled' WHERE id = ?", {id});
        tab->confirmAccept(QString());
        QVERIFY(settle(*tab));
        QCOMPARE(snack(), TransferRepository::refusalText(TransferStatus::cancelled));
        QCOMPARE(value("SELECT quantity FROM products WHERE id = 'p1'").toInt(), 2);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestTransferScreen)
#include "tst_transfer_screen.moc"
