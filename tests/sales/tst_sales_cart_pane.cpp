// The cart pane's rules: the change box, the discount label, the payment chips and the received
// field, the discount dialog, the clear button, the debt switch, the client and executor pickers
// and the lines, over the cart's own providers.

#include "providers/cart_provider.h"
#include "providers/client_discount_settings_provider.h"
#include "sales_fixture.h"
#include "screens/common/picked_photos.h"
#include "screens/sales/sales_cart_pane_controller.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velkaro;
using namespace velkaro::sales;
using namespace sales_fixture;

// Lets the state travel through QVariant, as the data table of chips() needs. It has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(velkaro::PaymentMethodsState)

namespace {

// The cart as one string of key:quantity, with @name added when a line has an executor, such as
// "p1:3 s1:1@Бекзат". One comparison then covers the keys, the quantities, the executors and the
// order of the lines.
QString lines(vx::ProviderContainer& c) {
    QStringList out;
    for (const CartItem& item : c.read(cartProvider))
        out << QStringLiteral("%1:%2%3").arg(item.key()).arg(item.quantity()).arg(
                   item.executorName() ? "@" + *item.executorName() : QString());
    return out.join(' ');
}

// Keeps an absent amount apart from zero, a difference the debt switch and the received field
// depend on.
QString describe(const std::optional<double>& v) {
    return v ? QString::number(*v) : QStringLiteral("none");
}

// Names in display order; with selectedOnly, just the chips marked as selected.
QStringList chipNames(const QVariantList& chips, bool selectedOnly = false) {
    QStringList out;
    for (const QVariant& chip : chips)
        if (!selectedOnly || chip.toMap().value("selected").toBool()) out << chip.toMap().value("name").toString();
    return out;
}

}  // namespace

// Each case gets a fresh provider scope and a controller attached to it. Cases act through the
// controller and read the providers, or set a provider and read the controller, so both directions
// of the binding are covered. The pinned providers take fixed lists and load states in place of
// loaded ones.
class TestSalesCartPane : public QObject {
    Q_OBJECT

    std::unique_ptr<Scope> m_scope;
    // Declared after the scope so that it is destroyed before the container it is attached to.
    std::unique_ptr<SalesCartPaneController> m_pane;

    vx::ProviderContainer& c() { return m_scope->c(); }
    // Looks the notifier up on every call, so no pointer from an earlier case's scope is kept.
    CartNotifier& cart() { return *c().notifier(cartProvider); }

    // A cart whose total is exactly `total` som (one service line).
    void cartOf(double total) { cart().addService(service("s1", "Услуга", total), std::nullopt, std::nullopt); }

private slots:
    void init() {
        // One product with a stock of 3 and a price of 80, which the line case below counts on.
        m_scope = std::make_unique<Scope>(QStringList{product("p1", "Молоко", "", "4600001", 3, 80, 0)});
        m_pane = std::make_unique<SalesCartPaneController>();
        m_pane->attach(m_scope->container.get());
        // The snack bar is not part of the scope, so a message from an earlier case could still be
        // showing.
        testing::snackBars().hide();
    }
    void cleanup() {
        // The controller goes first because it is attached to the scope's container.
        m_pane.reset();
        m_scope.reset();
    }

    // The total is 1000 in each row. Nothing typed and a typed zero both stay neutral; debt
    // appears only once some money, but too little, has been received.
    void changeBox_data() {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("kind");
        QTest::newRow("nothing") << "" << "Сдача" << "сом 0" << int(ChangeBox::Neutral);
        QTest::newRow("zero") << "0" << "Сдача" << "сом 0" << int(ChangeBox::Neutral);
        QTest::newRow("exact") << "1000" << "Сдача" << "сом 0" << int(ChangeBox::Neutral);
        QTest::newRow("short: the rest on debt") << "300" << "В долг" << "сом 700" << int(ChangeBox::Debt);
        // The comma is read as a decimal point, so the change is 500.5, shown as 501.
        QTest::newRow("over: change, rounded to whole som") << "1500,5" << "Сдача" << "сом 501" << int(ChangeBox::Change);
        QTest::newRow("unreadable counts as nothing") << "12a" << "Сдача" << "сом 0" << int(ChangeBox::Neutral);
    }

    void changeBox() {
        QFETCH(QString, received);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        QFETCH(int, kind);
        cartOf(1000);
        // The spies are created after the cart is filled, so they count only what typing causes.
        QSignalSpy box(m_pane.get(), &SalesCartPaneController::changeBoxChanged);
        QSignalSpy pane(m_pane.get(), &SalesCartPaneController::cartChanged);
        m_pane->setReceived(received);
        QCOMPARE(m_pane->changeLabel(), label);
        QCOMPARE(m_pane->changeText(), amount);
        QCOMPARE(m_pane->changeKind(), kind);
        // A signal is required only for readable text; "" and "12a" leave the amount absent, so
        // none is demanded for them.
        if (readReceived(received)) QVERIFY(box.count() > 0);
        QCOMPARE(pane.count(), 0);  // typing redraws the box, not the pane
    }

    void receivedAndDiscountTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("discount");
        QTest::newRow("whole") << "1000" << "1000" << "1000";
        QTest::newRow("comma") << "12,5" << "12.5" << "12.5";
        QTest::newRow("point, blanks around") << " 12.5 " << "12.5" << "12.5";
        // The two readers differ here: zero is a valid amount received, but not a discount.
        QTest::newRow("zero") << "0" << "0" << "none";
        QTest::newRow("minus alone") << "-" << "none" << "none";
        QTest::newRow("negative") << "-5" << "none" << "none";
        // Qt's own number parsing accepts "inf" and "nan", so both have to be turned away
        // separately.
        QTest::newRow("infinity") << "inf" << "none" << "none";
        QTest::newRow("not a number") << "nan" << "none" << "none";
        QTest::newRow("empty") << "" << "none" << "none";
        QTest::newRow("letters") << "10р" << "none" << "none";
    }

    void receivedAndDiscountTexts() {
        QFETCH(QString, text);
        QFETCH(QString, received);
        QFETCH(QString, discount);
        QCOMPARE(describe(readReceived(text)), received);
        QCOMPARE(describe(readDiscount(text)), discount);
    }

    void discountDialogAppliesOnlyAPositiveNumber() {
        cartOf(1000);
        // The first argument picks the kind: 0 is a percentage, 1 a fixed sum. 12.5% of 1000 gives
        // the 125 checked below.
        m_pane->applyDiscount(0, "12,5");
        QCOMPARE(c().read(globalDiscountProvider), std::optional<Discount>(Discount{DiscountType::percentage, 12.5}));
        QCOMPARE(m_pane->discountAmountText(), QStringLiteral("- сом 125"));
        m_pane->applyDiscount(1, "abc");  // closes unchanged
        m_pane->applyDiscount(1, "0");
        QCOMPARE(c().read(globalDiscountProvider), std::optional<Discount>(Discount{DiscountType::percentage, 12.5}));
        // The new discount replaces the percentage and is not added to it: 1000 - 300 = 700.
        m_pane->applyDiscount(1, "300");
        QCOMPARE(c().read(globalDiscountProvider), std::optional<Discount>(Discount{DiscountType::fixedAmount, 300}));
        QCOMPARE(m_pane->totalText(), QStringLiteral("сом 700"));
        m_pane->removeDiscount();
        QVERIFY(!c().read(globalDiscountProvider));
        QCOMPARE(m_pane->discountAmountText(), QString());
    }

    // The label names the client's type only when the discount has the value set for that type;
    // otherwise it just says that a discount is applied.
    void discountLabel_data() {
        QTest::addColumn<QString>("clientType");  // empty: no client
        QTest::addColumn<int>("type");            // -1: no discount
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("wholesale");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << "" << -1 << 0.0 << 10.0 << "Скидка на весь чек";
        QTest::newRow("wholesale") << "wholesale" << 0 << 10.0 << 10.0 << "Скидка (Оптовая 10.0%)";
        // Only the value is compared, so a fixed sum of 10 gets the percentage label too.
        QTest::newRow("wholesale, fixed sum of the same value") << "wholesale" << 1 << 10.0 << 10.0
                                                                << "Скидка (Оптовая 10.0%)";
        QTest::newRow("wholesale of 12.5") << "wholesale" << 0 << 12.5 << 12.5 << "Скидка (Оптовая 12.5%)";
        QTest::newRow("vip") << "vip" << 0 << 5.0 << 10.0 << "Скидка (VIP 5.0%)";
        QTest::newRow("no client") << "" << 0 << 10.0 << 10.0 << "Скидка применена";
        QTest::newRow("vip with another value") << "vip" << 0 << 7.0 << 10.0 << "Скидка применена";
        // Five equals the VIP value, but the client is retail, so the general text is used.
        QTest::newRow("retail") << "retail" << 0 << 5.0 << 10.0 << "Скидка применена";
    }

    void discountLabel() {
        QFETCH(QString, clientType);
        QFETCH(int, type);
        QFETCH(double, value);
        QFETCH(double, wholesale);
        QFETCH(QString, label);
        const std::optional<Client> who =
            clientType.isEmpty() ? std::nullopt : std::optional<Client>(client("k1", "Кто", clientType));
        const std::optional<Discount> discount =
            type < 0 ? std::nullopt
                     : std::optional<Discount>(Discount{type ? DiscountType::fixedAmount : DiscountType::percentage, value});
        // Only the wholesale value is set; the VIP rows rely on the default of 5.
        ClientDiscountSettings settings;
        settings.wholesaleDiscount = wholesale;
        // The qualified name is needed because this test slot has the same name and would hide the
        // free function.
        QCOMPARE(velkaro::sales::discountLabel(discount, who, settings), label);
    }

    // While the list is loading or has failed, the cash and card chips are offered so that a sale
    // can still be paid. A loaded list is taken as it is, even when empty.
    void chips_data() {
        QTest::addColumn<PaymentMethodsState>("methods");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("received");
        QTest::newRow("built-ins while loading")
            << PaymentMethodsState::loading() << QStringList{"Наличные", "Карта"} << QStringList{"Наличные"} << true;
        QTest::newRow("built-ins after a failed load")
            << PaymentMethodsState::error("нет") << QStringList{"Наличные", "Карта"} << QStringList{"Наличные"} << true;
        QTest::newRow("an empty list: no chips")
            << PaymentMethodsState::data({}) << QStringList{} << QStringList{} << false;
        // The inactive third method gets no chip. The method chosen at the start is the built-in
        // cash, which matches none of these ids, so nothing is selected and the received field is
        // hidden.
        QTest::newRow("own ids only: none selected while cash is chosen")
            << PaymentMethodsState::data({method("m1", "Элсом", "https://x/qr.png"), method("m2", "Наличные 2"),
                                          method("m3", "Старый", std::nullopt, false)})
            << QStringList{"Элсом", "Наличные 2"} << QStringList{} << false;
    }

    void chips() {
        QFETCH(PaymentMethodsState, methods);
        QFETCH(QStringList, names);
        QFETCH(QStringList, selected);
        QFETCH(bool, received);
        c().setState(pinnedMethods, methods);
        QCOMPARE(chipNames(m_pane->chips()), names);
        QCOMPARE(chipNames(m_pane->chips(), true), selected);
        QCOMPARE(m_pane->showReceived(), received);
    }

    // Follows one typed amount through changes of method. The ids say nothing about cash here, so
    // the names decide whether the field is shown and whether the amount is kept.
    void chipTaps() {
        c().setState(pinnedMethods, PaymentMethodsState::data({method("m1", "Элсом", "https://x/qr.png"),
                                                               method("m2", "Наличные 2"), method("m3", "наличные")}));
        QSignalSpy qr(m_pane.get(), &SalesCartPaneController::qrRequested);
        m_pane->setReceived("500");

        // A name that contains the word shows the field, but only "cash" or the exact word keeps the amount.
        m_pane->tapChip("m2");
        QCOMPARE(c().read(paymentMethodProvider), QStringLiteral("m2"));
        QCOMPARE(chipNames(m_pane->chips(), true), QStringList{"Наличные 2"});
        QVERIFY(m_pane->showReceived());
        QCOMPARE(describe(c().read(cashReceivedProvider)), QStringLiteral("none"));
        // The previous tap cleared the amount, so it is typed again; otherwise the next check
        // would have nothing to keep.
        m_pane->setReceived("500");
        m_pane->tapChip("m3");
        // The name is in lower case and still counts as the exact word.
        QCOMPARE(describe(c().read(cashReceivedProvider)), QStringLiteral("500"));

        // A QR method opens its dialog on every tap, chosen already or not.
        m_pane->tapChip("m1");
        m_pane->tapChip("m1");
        QCOMPARE(qr.count(), 2);
        QCOMPARE(qr.at(0).at(0).toString(), QStringLiteral("Элсом"));
        QCOMPARE(qr.at(0).at(1).toString(), QStringLiteral("https://x/qr.png"));
        QVERIFY(!m_pane->showReceived());
        // The chosen method must stay m1, so an unknown id neither selects anything nor resets the
        // choice.
        m_pane->tapChip("nope");  // not offered: nothing
        QCOMPARE(c().read(paymentMethodProvider), QStringLiteral("m1"));
    }

    // Clearing empties what belongs to the order: lines, discount, comment, photos and received
    // amount. Who pays and how is left for the next cart.
    void clearKeepsClientMethodAndDebt() {
        cartOf(1000);
        c().setState(selectedClientProvider, std::optional<Client>(client("k1", "Азамат", "retail")));
        // Turning debt on sets the received amount to 0, so the "none" expected after clearing
        // shows a real reset even though the debt flag stays on.
        m_pane->setDebt(true);
        c().setState(paymentMethodProvider, QStringLiteral("card"));
        m_pane->setComment("к подъезду");
        // Adding a photo also registers its path as picked, which isPickedPhoto() confirms below.
        m_pane->addPhotos({QUrl::fromLocalFile("/home/kassa/чек.jpg")});
        m_pane->applyDiscount(0, "5");
        QVERIFY(m_pane->hasComment() && m_pane->hasPhotos());
        QVERIFY(velkaro::isPickedPhoto("/home/kassa/чек.jpg"));  // picked here: may be shown later

        m_pane->clearCart();
        QCOMPARE(m_pane->lineCount(), 0);
        QVERIFY(!c().read(globalDiscountProvider));
        QCOMPARE(c().read(orderCommentProvider), QString());
        QVERIFY(c().read(orderPhotosProvider).isEmpty());
        QCOMPARE(describe(c().read(cashReceivedProvider)), QStringLiteral("none"));
        QCOMPARE(c().read(selectedClientProvider)->id(), QStringLiteral("k1"));
        QVERIFY(c().read(isDebtPaymentProvider));
        QCOMPARE(c().read(paymentMethodProvider), QStringLiteral("card"));
    }

    void debtSwitch() {
        cartOf(1000);
        c().setState(selectedClientProvider, std::optional<Client>(client("k1", "Азамат", "retail")));
        m_pane->setReceived("300");
        QCOMPARE(m_pane->debtSubtitle(), QStringLiteral("Оплата будет принята сейчас"));
        m_pane->setDebt(true);
        QVERIFY(m_pane->debt());  // the view hides the chips and the received field on it
        // On debt the amount is an explicit 0, not absent, and it replaces the 300 typed before.
        QCOMPARE(describe(c().read(cashReceivedProvider)), QStringLiteral("0"));
        QCOMPARE(m_pane->debtSubtitle(), QStringLiteral("Вся сумма пойдет в долг клиенту"));
        m_pane->setDebt(false);
        // Switching back leaves the amount absent; the earlier 300 is not restored.
        QCOMPARE(describe(c().read(cashReceivedProvider)), QStringLiteral("none"));
        m_pane->setDebt(true);
        // Debt needs someone to owe it, so the flag cannot outlive the client.
        m_pane->clearClient();  // the cart drops the flag with the client
        QVERIFY(!m_pane->debt());
        QVERIFY(!m_pane->hasClient());
    }

    void clientPicker() {
        // The tester watches the model through the state and query changes below and reports an
        // inconsistent row signal as a test failure.
        QAbstractItemModelTester tester(m_pane->clients(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        c().setState(pinnedClients, ClientListState::loading());
        QCOMPARE(m_pane->clientsStatus(), int(SalesCartPaneController::Loading));
        c().setState(pinnedClients, ClientListState::error("нет сети"));
        QCOMPARE(m_pane->clientsMessage(), QStringLiteral("Ошибка: нет сети"));
        c().setState(pinnedClients,
                     ClientListState::data({client("k1", "Азамат", "wholesale", 1500, QStringLiteral("+996 555 12")),
                                            client("k2", "Бермет", "vip"), client("k3", "азиз", "retail")}));
        QCOMPARE(m_pane->clientModel().rowCount(), 3);
        QCOMPARE(m_pane->clientModel().data(m_pane->clientModel().index(0), PickerPersonModel::DebtRole).toString(),
                 QStringLiteral("Долг: 1500.0"));
        // The search ignores case in Cyrillic as well: "АЗ" finds Азамат and азиз, but not Бермет.
        m_pane->setClientQuery("АЗ");
        QCOMPARE(m_pane->clientModel().rowCount(), 2);
        m_pane->setClientQuery("555 12");  // the phone as stored
        QCOMPARE(m_pane->clientModel().rowCount(), 1);
        // Without the blank the digits no longer match the stored "+996 555 12", because the phone
        // is compared as plain text.
        m_pane->setClientQuery("55512");
        QCOMPARE(m_pane->clientsMessage(), QStringLiteral("Клиенты не найдены"));
        // The query is cleared so that rows 0 and 1 below mean the first two clients of the full
        // list.
        m_pane->setClientQuery("");

        cartOf(1000);
        m_pane->chooseClient(0);
        QCOMPARE(m_pane->clientName(), QStringLiteral("Азамат"));
        QCOMPARE(m_pane->clientTypeText(), QStringLiteral("Оптовый"));
        QCOMPARE(m_pane->discountLabelText(), QStringLiteral("Скидка (Оптовая 10.0%)"));
        // Choosing another client swaps the discount: the 10% of the wholesale client gives way to
        // the 5% of the VIP.
        m_pane->chooseClient(1);
        QCOMPARE(m_pane->discountLabelText(), QStringLiteral("Скидка (VIP 5.0%)"));
    }

    void linesAndExecutors() {
        QAbstractItemModelTester tester(m_pane->lines(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The inventory loads asynchronously, and value().at(0) below needs a loaded, non-empty
        // list.
        QTRY_VERIFY(!c().read(inventoryProvider).valueOr({}).isEmpty());
        QVERIFY(cart().addProduct(c().read(inventoryProvider).value().at(0)));
        cart().addService(service("s1", "Стрижка", 500), std::nullopt, std::nullopt);
        // This counts lines, while the subtotal label below counts units: 3 + 1 = 4 in two lines.
        QCOMPARE(m_pane->lineCountText(), QStringLiteral("2 поз."));

        m_pane->increment("p1");
        m_pane->increment("p1");
        // Adding the product gave 1 and the two steps before this made it 3, so this one exceeds
        // the stock and must change nothing.
        m_pane->increment("p1");  // stock 3
        QCOMPARE(lines(c()), QStringLiteral("p1:3 s1:1"));
        QCOMPARE(m_pane->subtotalLabel(), QStringLiteral("Подытог (4 шт):"));
        // 3 × 80 + 500 = 740, of which the product line below is 240.
        QCOMPARE(m_pane->subtotalText(), QStringLiteral("сом 740"));
        QCOMPARE(m_pane->lineModel().data(m_pane->lineModel().index(0), SalesCartLineModel::TotalTextRole).toString(),
                 QStringLiteral("сом 240"));

        c().setState(pinnedEmployees, EmployeeListState::data({employee("e1", "Айгуль"), employee("e2", "Бекзат")}));
        m_pane->setExecutorQuery("бек");
        QCOMPARE(m_pane->executorModel().rowCount(), 1);
        // The row counts within the filtered list: with "бек" typed, row 0 is Бекзат, although
        // Айгуль is first in the full list.
        m_pane->chooseExecutor("s1", 0);
        QCOMPARE(lines(c()), QStringLiteral("p1:3 s1:1@Бекзат"));
        m_pane->setExecutorQuery("zz");
        QCOMPARE(m_pane->executorsMessage(), QStringLiteral("Мастера не найдены"));
        m_pane->clearExecutor("s1");
        QCOMPARE(lines(c()), QStringLiteral("p1:3 s1:1"));

        // The service line has a quantity of 1, so a single step takes it to 0.
        m_pane->decrement("s1");  // quantity 0 removes the line
        m_pane->removeLine("p1");
        QCOMPARE(m_pane->lineCount(), 0);
    }

    // The call only shows a message, and the cart must come through it unchanged.
    void saveDraftIsNotBuiltYet() {
        cartOf(1000);
        m_pane->saveDraft();
        QCOMPARE(testing::snackBars().message(), QStringLiteral("Сохранение черновиков — скоро"));
        QCOMPARE(lines(c()), QStringLiteral("s1:1"));
    }
};

QTEST_MAIN(TestSalesCartPane)
#include "tst_sales_cart_pane.moc"
