/*
 * Feeds synthetic key presses to a barcode scanner attached to a window and checks which codes it
 * recognises and where they end up. Recording fakes stand in for the inventory, sale, receipt and
 * transfer screens, and a shell struct wires them into a provider container together with the
 * scanner and a manual clock. A test picks a location, plays a key script that moves the clock,
 * and then compares what the fakes recorded with the expected text. Time advances only through the
 * script, so the timing limits are tested exactly and without real delays. Other tests replace one
 * part of this setup with a real QML window, the real snack bar or a creation dialog left open.
 */
#include "support/test_snack_bars.h"
#include "providers/preferences_provider.h"
#include "utils/barcode/barcode_router.h"
#include "utils/barcode/current_location_provider.h"
#include "utils/barcode/editable_focus.h"
#include "utils/barcode/global_barcode_scanner.h"
#include "utils/snack_bar.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <qcorosignal.h>

using namespace velkaro;
using namespace velkaro::barcode;

namespace {

Product product(const QString& id, const QString& name, std::optional<QString> barcode, double quantity) {
    return Product({.id = id, .name = name, .barcode = std::move(barcode), .quantity = quantity});
}

// Two in stock, so a sale takes it twice and refuses the third scan. Bread has none, which makes
// it the out-of-stock case for sale and transfer, while a receipt still accepts it.
const Product milk = product("p-milk", "Молоко", "4600000000011", 2);
const Product bread = product("p-bread", "Хлеб", "4600000000028", 0);
const Product milkTwin = product("p-milk-2", "Молоко 2", "4600000000011", 9);  // same code: the first wins
const Product noBarcode = product("p-salt", "Соль", std::nullopt, 5);

// Lines of a draft that takes one more of a product only while its stock allows it.
class StockDraft : public CartTarget, public TransferDraftTarget {
public:
    bool addProduct(const Product& product) override {
        // value() gives 0 for an absent id without inserting it, so a refused product leaves no
        // entry and the draft still prints as empty.
        const int have = lines.value(product.id());
        // The first unit needs a whole one in stock: with 0.5 left, comparing 0 >= 0.5 would let
        // it through, so that case tests quantity < 1. For milk with stock 2, have = 0 and have =
        // 1 pass, and have = 2 is refused.
        if (have == 0 ? product.quantity() < 1 : have >= product.quantity()) return false;
        lines[product.id()] = have + 1;
        return true;
    }
    QMap<QString, int> lines;
};

class Inventory : public InventoryTarget {
public:
    QList<Product> products() const override { return list; }
    void setSearchQuery(const QString& q) override { query = q; }
    QList<Product> list;
    QString query;
};

// The creation dialog stays open until the test closes it.
class Dialog : public QObject {
    Q_OBJECT
signals:
    void closed();
};

class Arrival : public ArrivalDraftTarget {
public:
    QList<Product> allProducts() const override { return list; }
    // Quantities add up with no stock check, because a receipt brings goods in.
    void addItem(const Product& product, int quantity) override { items[product.id()] += quantity; }
    // The code is taken by value so that it lives in the coroutine frame across the suspension.
    QCoro::Task<std::optional<CreateProductResult>> showQuickCreateProductDialog(QString code) override {
        // Recorded before the first suspension, so a test can check the request while the dialog
        // is still open.
        asked << code;
        co_await qCoro(&dialog, &Dialog::closed);
        // Set on each outcome, including a cancelled dialog, so a test can wait for the coroutine
        // to resume even when nothing else is expected to change.
        answered = true;
        std::optional<CreateProductResult> result = created;  // a copy: the coroutine library moves from what it returns
        co_return result;
    }
    void reloadAllProducts() override { ++reloads; }

    QList<Product> list;
    QMap<QString, int> items;
    QStringList asked;
    Dialog dialog;
    // Read only after the dialog closes, so a test may fill it in while the coroutine is
    // suspended. Left empty, it means the user cancelled.
    std::optional<CreateProductResult> created;
    int reloads = 0;
    bool answered = false;
};

class Messages : public BarcodeMessages {
public:
    void showInfoSnackBar(const QString& m, int ms) override {
        // The duration is part of the recorded text, so comparing strings also checks it: "info
        // 1000 ..." for an added product, "info 2000 ..." for a found one. The message is
        // substituted last, so a percent sign inside it is not taken for a placeholder.
        shown << QStringLiteral("info %1 %2").arg(ms).arg(m);
    }
    void showErrorSnackBar(const QString& m) override { shown << QStringLiteral("error %1").arg(m); }
    QStringList shown;
};

// QMap iterates in key order, so the text does not depend on the order of scans. Two units of
// p-milk and one of p-bread give "p-bread:1,p-milk:2", and an empty map gives an empty string.
QString describe(const QMap<QString, int>& lines) {
    QStringList parts;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return parts.join(u',');
}

// One shell: a window, the providers and the scanner, with a clock the test moves.
struct Shell {
    // Member order matters from here on. The fakes must exist before containerPtr, because
    // makeContainer() puts them into the overrides, and container is a reference bound to
    // *containerPtr. The scanner comes last so that it is destroyed before the window, the clock
    // and the container it was given.
    std::shared_ptr<Inventory> inventory = std::make_shared<Inventory>();
    std::shared_ptr<StockDraft> cart = std::make_shared<StockDraft>();
    std::shared_ptr<StockDraft> transfer = std::make_shared<StockDraft>();
    std::shared_ptr<Arrival> arrival = std::make_shared<Arrival>();
    std::shared_ptr<Messages> messages = std::make_shared<Messages>();
    std::unique_ptr<vx::ProviderContainer> containerPtr;
    vx::ProviderContainer& container;
    QWindow window;
    // Microseconds, which lets a script step just past a limit set in milliseconds. Only the test
    // code changes it.
    qint64 nowUs = 1'000'000;
    bool textFieldFocused = false;
    std::unique_ptr<GlobalBarcodeScanner> scanner;

    // With `preferences`, messages go to the window's real snack bar under that notifications switch.
    explicit Shell(const QString& location = QStringLiteral("/inventory"), Preferences* preferences = nullptr)
        : containerPtr(makeContainer(preferences)), container(*containerPtr) {
        container.setState(currentLocationProvider, location);
        // The clock and the focus check below capture this shell, so tests change nowUs or
        // textFieldFocused directly and the scanner sees the new value at its next call.
        scanner = std::make_unique<GlobalBarcodeScanner>(container, &window, [this] { return nowUs; });
        scanner->setEditableFocusCheck([this](QWindow*) { return textFieldFocused; });
        // milk stands before milkTwin, so a lookup that picks the wrong one of two equal codes
        // shows up as a different product name.
        inventory->list = {milk, bread, milkTwin, noBarcode};
        arrival->list = {bread, milk};
    }

    std::unique_ptr<vx::ProviderContainer> makeContainer(Preferences* preferences) {
        std::vector<vx::Override> overrides{
            testing::snackBarsOverride(),
            barcodeTargetsProvider.overrideWithValue(BarcodeTargets{inventory, cart, arrival, transfer})};
        // Just one of the two is overridden. With real preferences the message provider keeps its
        // own implementation and messages->shown stays empty; otherwise the fake records the
        // messages and the snack bar is not involved.
        if (preferences)
            overrides.push_back(sharedPreferencesProvider.overrideWithValue(preferences));
        else
            overrides.push_back(barcodeMessagesProvider.overrideWithValue(messages));
        return std::make_unique<vx::ProviderContainer>(std::move(overrides));
    }

    void send(QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(type, key, mods, text);
        // sendEvent delivers synchronously, so when play() returns the scanner has handled each
        // key and the results can be compared at once.
        QCoreApplication::sendEvent(&window, &event);
    }

    // A small script of key presses: "gap N" (ms between keys), "gapus N", "type TEXT", "enter",
    // "kpenter", "release" (a key-up after half the gap), "wait N" (ms).
    void play(const QStringList& script) {
        // The gap is added before each key, including the first one and Enter. A "wait" therefore
        // comes on top of it: with a 10 ms gap, "wait 60" puts the next key 70 ms after the
        // previous one.
        qint64 gapUs = 10'000;
        for (const QString& step : script) {
            const QString op = step.section(u' ', 0, 0);
            // Takes everything after the first space, inner and trailing spaces included, so "type
            // ABCD " types " ABCD " with a space at each end.
            const QString arg = step.section(u' ', 1);
            if (op == u"gap")
                gapUs = arg.toLongLong() * 1000;
            else if (op == u"gapus")
                gapUs = arg.toLongLong();
            else if (op == u"wait")
                nowUs += arg.toLongLong() * 1000;
            else if (op == u"type") {
                for (QChar c : arg) {
                    nowUs += gapUs;
                    // Anything but a digit is sent as Key_A, and the real character travels in the
                    // event text. Codes with letters thus come out right only if the scanner reads
                    // the text.
                    send(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
                }
            } else if (op == u"release") {
                nowUs += gapUs / 2;
                send(QEvent::KeyRelease, Qt::Key_1, QStringLiteral("1"));
                // The clock goes back so that a key-up does not shift the next press. With an 80
                // ms gap the release comes at +40 ms and the next press still at +80 ms.
                nowUs -= gapUs / 2;
            } else if (op == u"enter") {
                nowUs += gapUs;
                send(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
            } else if (op == u"kpenter") {
                nowUs += gapUs;
                // Differs from the main Enter in both key and modifier, though the text is the
                // same "\r". The tests rely on the scanner telling the two apart.
                send(QEvent::KeyPress, Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
            } else {
                // Aborts the run, so a misspelt step cannot pass as a script that routes nothing.
                qFatal("unknown step %s", qPrintable(step));
            }
        }
    }

    // The half-second wait keeps successive scans apart, as it is far longer than the 50 ms
    // allowed between keys of one code.
    void scan(const QString& code) { play({QStringLiteral("wait 500"), "gap 10", "type " + code, "enter"}); }

    // Prints all targets in one string, so a code that reaches the wrong section fails the
    // comparison along with one that misses the right section.
    QString state() const {
        return QStringLiteral("cart=[%1] transfer=[%2] arrival=[%3] query=%4")
            .arg(describe(cart->lines), describe(transfer->lines), describe(arrival->items),
                 inventory->query);
    }
};

// A window with text fields and a button, to check the real focus rule.
const char* kFormQml = R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 300; height: 300
    Column {
        TextField { objectName: "field" }
        TextField { objectName: "readOnlyField"; readOnly: true }
        TextArea { objectName: "area" }
        SpinBox { objectName: "spin"; editable: true }
        Button { objectName: "button"; text: "OK" }
    }
}
)";

}  // namespace

// Qt Test runs each private slot as a test. A slot with the _data suffix supplies the rows for the
// slot of the same name, which then runs once per row and builds a new Shell, so nothing recorded
// by the fakes carries over.
class TestBarcodeWedge : public QObject {
    Q_OBJECT
private slots:
    void keyTiming_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("routed");
        // An empty string stands for "no code was routed", which the test checks as an untouched
        // search query and no message.
        const QString none;
        QTest::newRow("scanner, 10 ms gaps")
            << QStringList{"gap 10", "type 4601234567890", "enter"} << "4601234567890";
        QTest::newRow("person, 200 ms gaps") << QStringList{"gap 200", "type 4601234567890", "enter"} << none;
        QTest::newRow("exactly 50 ms is fast")
            << QStringList{"gap 50", "type 4601234567890", "enter"} << "4601234567890";
        QTest::newRow("50.001 ms is slow")
            << QStringList{"gapus 50001", "type 4601234567890", "enter"} << none;
        // The 5 comes 70 ms after the 4, beyond the 50 ms limit, so 1234 is discarded and the code
        // starts again at 5. Joining the two parts would give 123456789, which is not in the list.
        QTest::newRow("pause drops what came before")
            << QStringList{"gap 10", "type 1234", "wait 60", "type 56789", "enter"} << "56789";
        QTest::newRow("enter after a pause finds an empty buffer")
            << QStringList{"gap 10", "type 12345678", "wait 51", "enter"} << none;
        QTest::newRow("four characters") << QStringList{"type 1234", "enter"} << "1234";
        QTest::newRow("three characters") << QStringList{"type 123", "enter"} << none;
        QTest::newRow("spaces around are trimmed") << QStringList{"type  ABCD ", "enter"} << "ABCD";
        QTest::newRow("keypad enter does not end a code") << QStringList{"type 12345678", "kpenter"} << none;
        // The keypad Enter neither ends the code nor clears the buffer, and its "\r" does not end
        // up between the two halves.
        QTest::newRow("keypad enter is an ordinary key")
            << QStringList{"type 1234", "kpenter", "type 5678", "enter"} << "12345678";
        // Key-ups of a person's 80 ms typing must not make the presses look 40 ms apart.
        QTest::newRow("key-ups do not count as keys")
            << QStringList{"gap 80", "type 1",  "release", "type 2",  "release",
                           "type 3", "release", "type 4",  "release", "enter"}
            << none;
    }
    void keyTiming() {
        QFETCH(QStringList, script);
        QFETCH(QString, routed);
        Shell shell;
        // The search query is set only for a code found in the list, so the expected codes have to
        // be products here.
        for (const QString& code : {"4601234567890", "56789", "1234", "ABCD", "12345678"})
            shell.inventory->list << product("id-" + QString(code), "Товар", QString(code), 1);
        shell.play(script);
        QCOMPARE(shell.inventory->query, routed);
        // The message count catches what the query cannot. A code that is routed but unknown, such
        // as 123, would leave the query empty and yet produce an error message.
        QCOMPARE(shell.messages->shown.size(), routed.isEmpty() ? 0 : 1);
    }

    void codeTypedIntoTextFieldIsLeftAlone() {
        Shell shell;
        shell.textFieldFocused = true;
        shell.scan(milk.barcode().value());
        // Checked before the second scan, since that one sets the query and would hide a leak from
        // the first.
        QCOMPARE(shell.state(), QStringLiteral("cart=[] transfer=[] arrival=[] query="));
        QVERIFY(shell.messages->shown.isEmpty());
        shell.textFieldFocused = false;  // the code went to the field; the next one is scanned afresh
        shell.scan(milk.barcode().value());
        QCOMPARE(shell.inventory->query, milk.barcode().value());
    }

    void focusRuleSeesRealTextFields_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("editable");
        QTest::newRow("text field") << "field" << true;
        QTest::newRow("text area") << "area" << true;
        QTest::newRow("editable spin box's text") << "spin" << true;
        QTest::newRow("read-only field") << "readOnlyField" << false;
        QTest::newRow("button") << "button" << false;
    }
    void focusRuleSeesRealTextFields() {
        QFETCH(QString, focused);
        QFETCH(bool, editable);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kFormQml, QUrl());
        // create() hands ownership to the caller. The window is declared after the engine, so it
        // is destroyed first.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        window->show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* item = window->findChild<QQuickItem*>(focused);
        QVERIFY(item);
        item->forceActiveFocus();
        QVERIFY(window->activeFocusItem());
        // Checks the focus rule on its own first, so a failure here is told apart from one in the
        // key handling below.
        QCOMPARE(focusIsInEditableText(window.get()), editable);

        // The whole path: the scanner types into the focused item of a real window.
        Shell shell(QStringLiteral("/inventory"));
        // A second scanner, attached to the real window, borrows the shell's container and clock.
        // Its focus check is not replaced, so the real rule decides. The shell's own scanner
        // watches a different window and gets none of these keys.
        GlobalBarcodeScanner scanner(shell.container, window.get(), [&] { return shell.nowUs; });
        for (QChar c : milk.barcode().value()) {
            shell.nowUs += 10'000;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window.get(), &press);
        }
        shell.nowUs += 10'000;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(window.get(), &enter);
        // With an editable item focused the code belongs to that field and the query stays empty.
        // A read-only field or a button lets the same keys through as a scan.
        QCOMPARE(shell.inventory->query, editable ? QString() : milk.barcode().value());
    }

    void routesBySection_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("state");
        // The unknown code is long enough to be accepted by the scanner, so these rows test the
        // lookup and not the length rule.
        const QString milkCode = milk.barcode().value(), breadCode = bread.barcode().value(),
                      unknown = "0000000000";

        QTest::newRow("sale: added") << "/sales" << milkCode << "info 1000 \"Молоко\" добавлен в чек"
                                     << "cart=[p-milk:1] transfer=[] arrival=[] query=";
        QTest::newRow("sale: out of stock") << "/sales" << breadCode << "error \"Хлеб\" — нет в наличии"
                                            << "cart=[] transfer=[] arrival=[] query=";
        QTest::newRow("sale: unknown")
            << "/sales" << unknown << "error Позиция с этим штрих-кодом не существует"
            << "cart=[] transfer=[] arrival=[] query=";
        QTest::newRow("receipt: added")
            << "/income" << milkCode << "info 1000 \"Молоко\" добавлен в накладную"
            << "cart=[] transfer=[] arrival=[p-milk:1] query=";
        QTest::newRow("receipt: no stock needed")
            << "/income" << breadCode << "info 1000 \"Хлеб\" добавлен в накладную"
            << "cart=[] transfer=[] arrival=[p-bread:1] query=";
        QTest::newRow("transfer: added")
            << "/transfer" << milkCode << "info 1000 \"Молоко\" добавлен в перемещение"
            << "cart=[] transfer=[p-milk:1] arrival=[] query=";
        QTest::newRow("transfer: out of stock")
            << "/transfer" << breadCode << "error \"Хлеб\" — нет в наличии"
            << "cart=[] transfer=[] arrival=[] query=";
        QTest::newRow("transfer: unknown")
            << "/transfer" << unknown << "error Позиция с этим штрих-кодом не найдена"
            << "cart=[] transfer=[] arrival=[] query=";
        QTest::newRow("inventory: found") << "/inventory" << milkCode << "info 2000 Найден: \"Молоко\""
                                          << "cart=[] transfer=[] arrival=[] query=" + milkCode;
        QTest::newRow("inventory: unknown")
            << "/inventory" << unknown << "error Товар с этим штрихкодом не найден"
            << "cart=[] transfer=[] arrival=[] query=";
        QTest::newRow("dashboard: dropped silently") << "/dashboard" << milkCode << ""
                                                     << "cart=[] transfer=[] arrival=[] query=";
        QTest::newRow("audit: dropped silently") << "/audit" << milkCode << ""
                                                 << "cart=[] transfer=[] arrival=[] query=";
        // The section is recognised at the end of a longer path too, so the result is the same as
        // for plain /sales.
        QTest::newRow("nested location")
            << "/warehouse/7/sales" << milkCode << "info 1000 \"Молоко\" добавлен в чек"
            << "cart=[p-milk:1] transfer=[] arrival=[] query=";
    }
    void routesBySection() {
        QFETCH(QString, location);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, state);
        Shell shell(location);
        shell.scan(code);
        QCOMPARE(shell.messages->shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(shell.state(), state);
        // In these rows no code may open the creation dialog. An unknown code on a receipt does
        // open it and has its own test.
        QVERIFY(shell.arrival->asked.isEmpty());
    }

    void locationIsReadAtEachCode() {
        Shell shell(QStringLiteral("/dashboard"));
        shell.scan(milk.barcode().value());
        shell.container.setState(currentLocationProvider, QStringLiteral("/sales"));
        shell.scan(milk.barcode().value());
        // One, not two: the scan on the dashboard was dropped and is not replayed after the move
        // to sales. The same scanner serves both, so it cannot have kept the first location.
        QCOMPARE(shell.cart->lines.value(milk.id()), 1);
    }

    void saleRefusesOnceStockIsInTheReceipt() {
        Shell shell(QStringLiteral("/sales"));
        for (int i = 0; i < 3; ++i) shell.scan(milk.barcode().value());
        // The scans take the line from 0 to 1 to 2, and the third is refused without changing it.
        // That makes two info messages and one error, three in all.
        QCOMPARE(shell.cart->lines.value(milk.id()), 2);  // stock is 2
        QCOMPARE(shell.messages->shown.last(), QStringLiteral("error \"Молоко\" — нет в наличии"));
        QCOMPARE(shell.messages->shown.size(), 3);
    }

    void unknownCodeOnReceiptOffersCreation_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("shellClosesFirst");
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("reloads");
        QTest::newRow("created") << true << false << "p-new:5" << 1;
        QTest::newRow("cancelled") << false << false << "" << 0;
        QTest::newRow("shell gone meanwhile") << true << true << "" << 0;
    }
    void unknownCodeOnReceiptOffersCreation() {
        QFETCH(bool, confirmed);
        QFETCH(bool, shellClosesFirst);
        QFETCH(QString, items);
        QFETCH(int, reloads);
        Shell shell(QStringLiteral("/income"));
        shell.scan(QStringLiteral("2000000000015"));
        QCOMPARE(shell.arrival->asked, QStringList{"2000000000015"});
        QVERIFY(shell.arrival->items.isEmpty());  // nothing joins the draft while the dialog is open
        // Must be set before closed() is emitted, because the coroutine copies it on resuming. The
        // product itself has quantity 0, so the expected "p-new:5" shows that the amount comes
        // from the dialog result.
        if (confirmed)
            shell.arrival->created = CreateProductResult{product("p-new", "Новый", "2000000000015", 0), 5};
        // Destroys the scanner while its request is still waiting. The fake outlives it and
        // resumes as usual, but the answer must no longer reach the draft.
        if (shellClosesFirst) shell.scanner.reset();
        emit shell.arrival->dialog.closed();
        // Runs the event loop until the fake has resumed. Without this wait the cancelled and
        // closed-shell rows could pass simply because nothing had happened yet.
        QTRY_VERIFY(shell.arrival->answered);
        QCOMPARE(describe(shell.arrival->items), items);
        QCOMPARE(shell.arrival->reloads, reloads);
        QVERIFY(shell.messages->shown.isEmpty());
    }

    void externalCodeSkipsLengthAndFocusRules() {
        Shell shell(QStringLiteral("/inventory"));
        shell.textFieldFocused = true;
        shell.inventory->list << product("p-short", "Короткий", "12", 1);
        // Two characters with a text field focused would be rejected as keyboard input on both
        // counts, yet a code handed over directly is routed.
        GlobalBarcodeScanner::handleExternalBarcode(&shell.window, QStringLiteral("12"));
        QCOMPARE(shell.inventory->query, QStringLiteral("12"));

        QWindow otherWindow;  // no scanner wraps it
        GlobalBarcodeScanner::handleExternalBarcode(&otherWindow, milk.barcode().value());
        GlobalBarcodeScanner::handleExternalBarcode(nullptr, milk.barcode().value());
        // The window is still there but its scanner is gone, so the call must find nothing to
        // deliver to. Had any of these three calls been routed, the milk code would have replaced
        // "12" and added a second message.
        shell.scanner.reset();
        GlobalBarcodeScanner::handleExternalBarcode(&shell.window, milk.barcode().value());
        QCOMPARE(shell.inventory->query, QStringLiteral("12"));
        QCOMPARE(shell.messages->shown.size(), 1);
    }

    void messagesReachTheSnackBar_data() {
        QTest::addColumn<bool>("notificationsOn");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("durationMs");
        const QString milkCode = milk.barcode().value();
        QTest::newRow("found, notifications on") << true << milkCode << "Найден: \"Молоко\"" << 2000;
        // The switch silences info messages only; the next row expects an error to appear even
        // though it is off.
        QTest::newRow("found, notifications off") << false << milkCode << "" << 0;
        QTest::newRow("error, notifications off") << false << "0000000000"
                                                  << "Товар с этим штрихкодом не найден" << 3000;
    }
    void messagesReachTheSnackBar() {
        QFETCH(bool, notificationsOn);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QFETCH(int, durationMs);
        // The settings file lives in a temporary directory, so rows do not share it. The directory
        // and the preferences are declared before the shell, which uses them, and so outlive it.
        QTemporaryDir dir;
        Preferences preferences(dir.filePath("preferences.ini"));
        preferences.setBool("velkaro_show_notifications", notificationsOn);
        auto* bar = (&testing::snackBars());
        // Clears whatever an earlier test left visible, so that isVisible() below reflects this
        // scan alone.
        bar->hide();
        Shell shell(QStringLiteral("/inventory"), &preferences);
        shell.scan(code);
        QCOMPARE(bar->isVisible(), !shown.isEmpty());
        if (shown.isEmpty()) return;
        QCOMPARE(bar->message(), shown);
        QCOMPARE(bar->durationMs(), durationMs);
    }

    void eachShellKeepsItsOwnBuffer() {
        Shell first(QStringLiteral("/inventory")), second(QStringLiteral("/inventory"));
        // Equal clocks rule out timing as the reason for the second buffer being empty.
        second.nowUs = first.nowUs;
        // Keys for the first window never reach the second shell's buffer.
        first.play({"gap 10", "type 1234"});
        QCOMPARE(first.scanner->buffer(), QStringLiteral("1234"));
        QVERIFY(second.scanner->buffer().isEmpty());
    }
};

// Dialog and TestBarcodeWedge use Q_OBJECT inside a .cpp file, so the moc output has to be
// included below, after both are defined.
QTEST_MAIN(TestBarcodeWedge)
#include "tst_barcode_wedge.moc"
