// How an order card writes a marketplace order: amounts and payment lines, goods on an active card
// and in the history, the tab chips and actions, the transport chips, and the defaults of absent
// fields.

#include "screens/delivery/delivery_order_card.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace velkaro::delivery;

namespace {

// Checks the map that orderCard builds from an order's JSON, and the status helpers beside it,
// without a backend or a window. An order goes in as a QJsonObject with a flag, true for the
// active card and false for the history card, and the values that come out are compared as the
// exact text and colour shown. Where a test has a _data twin, Qt Test runs it once per row, and
// the columns declared there must match the QFETCH names and types. The tests share no state: each
// builds its own order.
QJsonObject json(const char* text) {
    // Text that does not parse gives an empty object, not an error, so a typo in a literal shows
    // up as a card made of defaults.
    return QJsonDocument::fromJson(text).object();
}

// Each item's total is 10, deliberately unrelated to the order's items_total. In goodsSummary
// three items add up to 30 while the card must still say 500.
QJsonArray items(int count) {
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{"name", QString("Товар %1").arg(i + 1)}, {"quantity", 1}, {"total", 10}});
    return out;
}

// QColor::name gives lowercase hex without alpha, so the result is uppercased to match the
// literals. A missing colour reads as #000000, not as an empty string, which is why callers skip
// this check when they expect no badge.
QString colorOf(const QVariant& badge) {
    return badge.toMap().value("color").value<QColor>().name(QColor::HexRgb).toUpper();
}

}  // namespace

class TstDeliveryOrderCard : public QObject {
    Q_OBJECT

private slots:
    void payment_data() {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("total");
        // The payment line adds the delivery fee, the card total does not: 1250 + 150 = 1400 in
        // the line, 1250 in the total.
        QTest::newRow("cash") << QByteArray(R"({"payment_method":"cash","items_total":1250,"delivery_fee":150})")
                              << "Наличные — 1400 сом" << "#10B981" << "1250 сом";
        QTest::newRow("absent method is cash, absent fee is 0")
            << QByteArray(R"({"items_total":990})") << "Наличные — 990 сом" << "#10B981" << "990 сом";
        QTest::newRow("transfer") << QByteArray(R"({"payment_method":"transfer","items_total":860,"delivery_fee":120})")
                                  << "Перевод — 980 сом" << "#3B82F6" << "860 сом";
        // Only the payment line disappears for a method other than cash and transfer; the total is
        // still written.
        QTest::newRow("another method: no line")
            << QByteArray(R"({"payment_method":"card","items_total":640,"delivery_fee":0})") << "" << "" << "640 сом";
        QTest::newRow("nothing known") << QByteArray("{}") << "Наличные — 0 сом" << "#10B981" << "0 сом";
    }
    void payment() {
        QFETCH(QByteArray, order);
        QFETCH(QString, line);
        QFETCH(QString, color);
        QFETCH(QString, total);
        const QVariantMap card = orderCard(json(order.constData()), true);
        // A missing payment entry and one with a blank label both read as an empty string here, so
        // this accepts either.
        QCOMPARE(card.value("payment").toMap().value("label").toString(), line);
        if (!color.isEmpty()) QCOMPARE(colorOf(card.value("payment")), color);
        QCOMPARE(card.value("total").toString(), total);
    }

    // History cards count the goods in one line; active cards list them.
    void goodsSummary_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("summary");
        // The noun follows the Russian plural rule: 1 and 21 take one form, 3 and 22 the second, 5
        // and 12 the third. 12 is the row that catches a rule looking at the last digit alone,
        // since it ends in 2 like 22 but takes the form of 5.
        QTest::newRow("1") << 1 << "1 товар • 500 сом";
        QTest::newRow("3") << 3 << "3 товара • 500 сом";
        QTest::newRow("5") << 5 << "5 товаров • 500 сом";
        QTest::newRow("21") << 21 << "21 товар • 500 сом";
        QTest::newRow("12") << 12 << "12 товаров • 500 сом";
        QTest::newRow("22") << 22 << "22 товара • 500 сом";
        // With no goods the summary is empty, even though the order still carries items_total 500.
        QTest::newRow("none") << 0 << "";
    }
    void goodsSummary() {
        QFETCH(int, count);
        QFETCH(QString, summary);
        QJsonObject order{{"status", "delivered"}, {"items_total", 500}, {"delivery_order_items", items(count)}};
        const QVariantMap history = orderCard(order, false);
        QCOMPARE(history.value("goodsSummary").toString(), summary);
        QVERIFY(history.value("goods").toList().isEmpty());
        QVERIFY(!history.contains("action"));
        // The same delivered order now gives the active layout: the flag chooses the form of the
        // goods, not the status.
        const QVariantMap active = orderCard(order, true);
        QCOMPARE(active.value("goods").toList().size(), count);
        QCOMPARE(active.value("goodsTitle").toString(), count ? QString("ТОВАРЫ (%1)").arg(count) : QString());
        QCOMPARE(active.value("goodsSummary").toString(), QString());
    }

    void goodsLines() {
        // The fractional quantity 2.7 is cut to 2, not rounded to 3. Modifiers with a blank or
        // absent name are dropped before joining, and the plus sign appears only if a name is
        // left. An empty item still takes a line, with zeros.
        const QVariantMap card = orderCard(json(R"({"status":"assembling","delivery_order_items":[
            {"name":"Яблоки","quantity":2.7,"total":324.4,"delivery_order_item_modifiers":[
                {"modifier_name":"Зелёные"},{"modifier_name":""},{},{"modifier_name":"В пакет"}]},
            {"name":"Хлеб","quantity":1,"total":40,"delivery_order_item_modifiers":[{"modifier_name":""},{}]},
            {}]})"),
                                           true);
        const QVariantList lines = card.value("goods").toList();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].toMap().value("quantity").toString(), "× 2");
        QCOMPARE(lines[0].toMap().value("total").toString(), "324 с");
        QCOMPARE(lines[0].toMap().value("modifiers").toString(), "+ Зелёные, В пакет");
        QCOMPARE(lines[1].toMap().value("modifiers").toString(), QString());
        QCOMPARE(lines[2].toMap().value("quantity").toString(), "× 0");
        QCOMPARE(lines[2].toMap().value("total").toString(), "0 с");
    }

    void chipsAndActions_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("chipColor");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("actionColor");
        // An empty next status marks an action that offers no step. In those rows the action takes
        // the colour of the chip, while the rows with a step have a colour that goes with the
        // step.
        QTest::newRow("confirmed") << "confirmed" << "Ожидает оплату" << "#0EA5E9" << "Начать сборку" << "assembling"
                                   << "#3B82F6";
        QTest::newRow("payment_verified") << "payment_verified" << "Оплата подтверждена" << "#3B82F6"
                                          << "Заказ готов" << "ready" << "#10B981";
        QTest::newRow("assembling") << "assembling" << "Собирается" << "#3B82F6" << "Заказ готов" << "ready"
                                    << "#10B981";
        QTest::newRow("ready") << "ready" << "Ожидает курьера" << "#10B981" << "Ждем курьера" << "" << "#10B981";
        QTest::newRow("picked_up") << "picked_up" << "Курьер забрал" << "#4F46E5"
                                   << "Подготовьте товары — курьер заберёт" << "" << "#4F46E5";
        QTest::newRow("arrived") << "arrived" << "Курьер приехал" << "#10B981"
                                 << "Подготовьте товары — курьер заберёт" << "" << "#10B981";
        // A status without a text of its own is shown as its raw code, with the general courier
        // text as the action.
        QTest::newRow("unknown") << "on_hold" << "on_hold" << "#0EA5E9" << "Подготовьте товары — курьер заберёт"
                                 << "" << "#0EA5E9";
    }
    void chipsAndActions() {
        QFETCH(QString, status);
        QFETCH(QString, chip);
        QFETCH(QString, chipColor);
        QFETCH(QString, action);
        QFETCH(QString, next);
        QFETCH(QString, actionColor);
        const QVariantMap card = orderCard(QJsonObject{{"status", status}}, true);
        QCOMPARE(card.value("chip").toMap().value("label").toString(), chip);
        QCOMPARE(colorOf(card.value("chip")), chipColor);
        // The action map keeps its colour under the same key as a badge, so colorOf reads it too.
        const QVariantMap a = card.value("action").toMap();
        QCOMPARE(a.value("label").toString(), action);
        QCOMPARE(a.value("nextStatus").toString(), next);
        QCOMPARE(colorOf(a), actionColor);
    }

    // Statuses, their labels and which tab they belong to.
    void statusSet() {
        QVERIFY(isActiveOrder(QJsonObject{{"status", "arrived"}}));
        // statusLabel returns the bare code for this status, although the active card's chip has a
        // text for it.
        QCOMPARE(statusLabel("arrived"), "arrived");
        // An order without a status counts as active, so it stays out of the history.
        QVERIFY(isActiveOrder(QJsonObject{}));
        for (const char* s : {"delivered", "cancelled_by_customer", "cancelled_by_customer_late", "cancelled_by_store",
                              "cancelled_by_courier", "cancelled_no_courier"})
            QVERIFY2(!isActiveOrder(QJsonObject{{"status", s}}), s);
        QCOMPARE(historyChip("delivered").label, "Доставлен");
        // This compares whole QColor values, alpha included, unlike colorOf.
        QCOMPARE(historyChip("delivered").color, QColor::fromRgba(order_colors::green));
        QCOMPARE(historyChip("cancelled_no_courier").label, "Нет курьеров");
        QCOMPARE(historyChip("cancelled_no_courier").color, QColor::fromRgba(order_colors::red));
    }

    void transports_data() {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("approved");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("firstColor");
        QTest::addColumn<QString>("second");  // empty: no second chip
        QTest::newRow("same kind: one chip") << "motorcycle" << "motorcycle" << "Муравей" << "#0EA5E9" << "";
        QTest::newRow("changed: indigo second") << "bicycle" << "car" << "Велосипед" << "#10B981" << "Авто";
        // The kinds are compared by code, not by label: both read the same on screen, yet the
        // second chip still appears.
        QTest::newRow("scooter and motorcycle differ") << "scooter" << "motorcycle" << "Муравей" << "#0EA5E9"
                                                      << "Муравей";
        QTest::newRow("truck") << "truck" << "" << "Грузовой" << "#F59E0B" << "";
        QTest::newRow("unknown kind") << "drone" << "" << "drone" << "#10B981" << "";
        // The approved kind shows only next to a requested one.
        QTest::newRow("approved alone: nothing") << "" << "car" << "" << "" << "";
    }
    void transports() {
        QFETCH(QString, requested);
        QFETCH(QString, approved);
        QFETCH(QString, first);
        QFETCH(QString, firstColor);
        QFETCH(QString, second);
        QJsonObject order{{"status", "assembling"}};
        // An empty column leaves the key out, so these rows test an absent field, not a blank
        // string.
        if (!requested.isEmpty()) order.insert("requested_transport", requested);
        if (!approved.isEmpty()) order.insert("approved_transport", approved);
        const QVariantMap card = orderCard(order, true);
        QCOMPARE(card.value("requested").toMap().value("label").toString(), first);
        if (!firstColor.isEmpty()) QCOMPARE(colorOf(card.value("requested")), firstColor);
        QCOMPARE(card.value("approved").toMap().value("label").toString(), second);
        // The second chip has one colour for every kind: a motorcycle is #0EA5E9 when requested
        // but #4F46E5 when approved.
        if (!second.isEmpty()) QCOMPARE(colorOf(card.value("approved")), QString("#4F46E5"));
    }

    void absentFields() {
        // Customer and order number are explicit nulls here while the note is absent; both must
        // fall back to defaults. The number keeps its bare "#" prefix.
        const QVariantMap card = orderCard(json(R"({"status":"ready","customers":null,"order_number":null})"), true);
        QCOMPARE(card.value("customer").toString(), "Клиент");
        QCOMPARE(card.value("phone").toString(), QString());
        QCOMPARE(card.value("address").toString(), QString());
        QCOMPARE(card.value("number").toString(), "#");
        QCOMPARE(card.value("note").toString(), QString());
        const QVariantMap named =
            orderCard(json(R"({"customers":{"name":"Айгуль","phone":"+996 555"},"order_number":"1042",
                              "customer_note":"Позвонить"})"),
                      true);
        QCOMPARE(named.value("customer").toString(), "Айгуль");
        QCOMPARE(named.value("phone").toString(), "+996 555");
        QCOMPARE(named.value("number").toString(), "#1042");
        QCOMPARE(named.value("note").toString(), "Позвонить");
    }
};

// The guiless main starts only a QCoreApplication, which is enough because QColor is a plain
// value. The .moc include below is needed since the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TstDeliveryOrderCard)
#include "tst_delivery_order_card.moc"
