/*
 * Turns one delivery order, as JSON from the backend, into the map of ready texts, icons and
 * colours that a card draws. orderCard builds the whole map and takes its badges from the small
 * functions above it, which map a status or a transport kind to a look. The caller's active flag
 * chooses between two shapes: a card under assembly lists the goods and offers the next step, a
 * closed one carries a one-line summary and no action. No state is kept between calls apart from
 * constant lookup tables.
 */
#include "screens/delivery/delivery_order_card.h"

#include "common/counted_noun.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>
#include <QVariantList>

#include <cmath>

namespace velkaro::delivery {

namespace {

// A missing, null or non-text value reads as an empty string, which the card treats as "not
// given".
QString text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Absent or null reads as 0; the backend sends numbers, a text number is read too.
double number(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble()) return v.toDouble();
    // Text that is no number converts to 0, the same as an absent value.
    if (v.isString()) return v.toString().toDouble();
    return 0;
}

// Gives each badge on the card the same three keys, so that one delegate can draw any of them.
QVariantMap badgeMap(const Badge& b) {
    return {{QStringLiteral("label"), b.label}, {QStringLiteral("icon"), b.icon}, {QStringLiteral("color"), b.color}};
}

}  // namespace

QString statusLabel(const QString& status) {
    // The table is built on the first call and shared by the later ones.
    static const QHash<QString, QString> labels{
        {QStringLiteral("pending"), QStringLiteral("Новый")},
        {QStringLiteral("confirmed"), QStringLiteral("Ожидает оплату")},
        {QStringLiteral("payment_sent"), QStringLiteral("Чек получен")},
        {QStringLiteral("payment_verified"), QStringLiteral("Оплата подтверждена")},
        {QStringLiteral("assembling"), QStringLiteral("Собирается")},
        {QStringLiteral("ready"), QStringLiteral("Ожидает курьера")},
        {QStringLiteral("courier_assigned"), QStringLiteral("Курьер в пути")},
        {QStringLiteral("picked_up"), QStringLiteral("В доставке")},
        {QStringLiteral("delivered"), QStringLiteral("Доставлен")},
        {QStringLiteral("cancelled_by_customer"), QStringLiteral("Отменён клиентом")},
        {QStringLiteral("cancelled_by_customer_late"), QStringLiteral("Поздняя отмена")},
        {QStringLiteral("cancelled_by_store"), QStringLiteral("Отклонён")},
        {QStringLiteral("cancelled_by_courier"), QStringLiteral("Курьер отказался")},
        {QStringLiteral("cancelled_no_courier"), QStringLiteral("Нет курьеров")},
    };
    // The second argument is the fallback, so a status without an entry shows as its raw text.
    return labels.value(status, status);
}

// Compares with the full names and not with the "cancelled" prefix, so a status outside this list
// counts as not final and its order stays active.
bool isFinalStatus(const QString& status) {
    static const QStringList finals{QStringLiteral("delivered"),
                                    QStringLiteral("cancelled_by_customer"),
                                    QStringLiteral("cancelled_by_customer_late"),
                                    QStringLiteral("cancelled_by_store"),
                                    QStringLiteral("cancelled_by_courier"),
                                    QStringLiteral("cancelled_no_courier")};
    return finals.contains(status);
}

// An order without a status reads as an empty one, which is not final, and so it is active.
bool isActiveOrder(const QJsonObject& order) {
    return !isFinalStatus(text(order, "status"));
}

// Some stages have wording of their own here: "picked_up" says that the courier took the goods,
// while statusLabel describes the same status as being in delivery. "arrived" has no entry in
// statusLabel and gets its text from this function.
Badge assemblyChip(const QString& status) {
    using namespace order_colors;
    if (status == QLatin1String("payment_verified"))
        return {QStringLiteral("Оплата подтверждена"), QStringLiteral("verified"), QColor::fromRgba(blue)};
    if (status == QLatin1String("assembling"))
        return {QStringLiteral("Собирается"), QStringLiteral("box"), QColor::fromRgba(blue)};
    if (status == QLatin1String("ready"))
        return {QStringLiteral("Ожидает курьера"), QStringLiteral("box"), QColor::fromRgba(green)};
    if (status == QLatin1String("picked_up"))
        return {QStringLiteral("Курьер забрал"), QStringLiteral("truck"), QColor::fromRgba(indigo)};
    if (status == QLatin1String("arrived"))
        return {QStringLiteral("Курьер приехал"), QStringLiteral("place"), QColor::fromRgba(green)};
    // The remaining statuses, such as "pending" and "confirmed", share one look and differ by
    // their label alone.
    return {statusLabel(status), QStringLiteral("box"), QColor::fromRgba(sky)};
}

// Meant for finished orders: whatever is not "delivered" is drawn as a cancellation, even a status
// that is still in progress.
Badge historyChip(const QString& status) {
    if (status == QLatin1String("delivered"))
        return {statusLabel(status), QStringLiteral("check_circle"), QColor::fromRgba(order_colors::green)};
    return {statusLabel(status), QStringLiteral("cancel"), QColor::fromRgba(order_colors::red)};
}

Badge transportBadge(const QString& kind) {
    using namespace order_colors;
    if (kind == QLatin1String("bicycle"))
        return {QStringLiteral("Велосипед"), QStringLiteral("bike"), QColor::fromRgba(green)};
    if (kind == QLatin1String("motorcycle") || kind == QLatin1String("scooter"))
        return {QStringLiteral("Муравей"), QStringLiteral("two_wheeler"), QColor::fromRgba(sky)};
    if (kind == QLatin1String("car")) return {QStringLiteral("Авто"), QStringLiteral("car"), QColor::fromRgba(blue)};
    if (kind == QLatin1String("truck"))
        return {QStringLiteral("Грузовой"), QStringLiteral("truck"), QColor::fromRgba(amber)};
    // An unknown kind is shown under its own name with a general courier icon.
    return {kind, QStringLiteral("courier"), QColor::fromRgba(green)};
}

// An empty nextStatus marks a notice that leads to no further step. The steps run from "confirmed"
// to "assembling" to "ready"; "payment_verified" goes straight to "ready".
CardAction assemblyAction(const QString& status, const QColor& chipColor) {
    using namespace order_colors;
    if (status == QLatin1String("confirmed"))
        return {{QStringLiteral("Начать сборку"), QStringLiteral("play"), QColor::fromRgba(blue)},
                QStringLiteral("assembling")};
    if (status == QLatin1String("assembling") || status == QLatin1String("payment_verified"))
        return {{QStringLiteral("Заказ готов"), QStringLiteral("check_circle"), QColor::fromRgba(green)},
                QStringLiteral("ready")};
    if (status == QLatin1String("ready"))
        return {{QStringLiteral("Ждем курьера"), QStringLiteral("check"), QColor::fromRgba(green)}, {}};
    // Reached by the statuses without a step here, such as "pending" or "picked_up". The notice
    // takes the colour of the chip so that both look alike.
    return {{QStringLiteral("Подготовьте товары — курьер заберёт"), QStringLiteral("info"), chipColor}, {}};
}

QString goodsWord(int count) {
    return nounFor(count, nouns::product);
}

// Formats without decimals or grouping, so 1250.4 becomes "1250".
QString wholeAmount(double amount) {
    return QString::number(amount, 'f', 0);
}

// The requested, approved, payment and action keys are left out when they do not apply, so the
// reader of the map has to allow for their absence. The other fields are always inserted, with an
// empty text where there is nothing to show.
QVariantMap orderCard(const QJsonObject& order, bool active) {
    const QString status = text(order, "status");
    const Badge chip = active ? assemblyChip(status) : historyChip(status);
    QVariantMap card{{QStringLiteral("id"), text(order, "id")},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("active"), active},
                     {QStringLiteral("chip"), badgeMap(chip)},
                     {QStringLiteral("number"), QStringLiteral("#") + text(order, "order_number")}};

    // The approved transport is shown only beside a requested one, and only when it differs.
    const QString requested = text(order, "requested_transport");
    const QString approved = text(order, "approved_transport");
    if (!requested.isEmpty()) card.insert(QStringLiteral("requested"), badgeMap(transportBadge(requested)));
    // The codes are compared and not the labels: "motorcycle" requested and "scooter" approved
    // differ, and yield two badges with the same text.
    if (!requested.isEmpty() && !approved.isEmpty() && approved != requested) {
        Badge b = transportBadge(approved);
        // Overrides the colour of the transport kind, so that the approved badge stands apart from
        // the requested one: a bicycle changed to a car shows green, then indigo.
        b.color = QColor::fromRgba(order_colors::indigo);
        card.insert(QStringLiteral("approved"), badgeMap(b));
    }

    // A null or missing customer becomes an empty object, which leads to the general name below
    // and an empty phone.
    const QJsonObject customer = order.value(QLatin1String("customers")).toObject();
    const QString name = text(customer, "name");
    card.insert(QStringLiteral("customer"), name.isEmpty() ? QStringLiteral("Клиент") : name);
    card.insert(QStringLiteral("phone"), text(customer, "phone"));
    card.insert(QStringLiteral("address"), text(order, "delivery_address"));

    const double itemsTotal = number(order, "items_total");
    // What the customer pays, goods and delivery together: 1200 and 150 give "1350 сом". The
    // card's "total" further down holds the goods alone, here 1200.
    const QString sum = wholeAmount(itemsTotal + number(order, "delivery_fee")) + QStringLiteral(" сом");
    QString method = text(order, "payment_method");
    // An order that names no payment method counts as cash. A method other than the two tested
    // below adds no payment badge.
    if (method.isEmpty()) method = QStringLiteral("cash");
    if (method == QLatin1String("cash"))
        card.insert(QStringLiteral("payment"),
                    badgeMap({QStringLiteral("Наличные — ") + sum, QStringLiteral("cash"),
                              QColor::fromRgba(order_colors::green)}));
    else if (method == QLatin1String("transfer"))
        card.insert(QStringLiteral("payment"),
                    badgeMap({QStringLiteral("Перевод — ") + sum, QStringLiteral("card"),
                              QColor::fromRgba(order_colors::blue)}));

    card.insert(QStringLiteral("note"), text(order, "customer_note"));

    const QJsonArray items = order.value(QLatin1String("delivery_order_items")).toArray();
    QVariantList lines;
    if (active) {
        for (const QJsonValue& v : items) {
            const QJsonObject item = v.toObject();
            QStringList modifiers;
            for (const QJsonValue& m : item.value(QLatin1String("delivery_order_item_modifiers")).toArray()) {
                const QString modifier = text(m.toObject(), "modifier_name");
                // Modifiers without a name are skipped, so the joined text has no empty places
                // between its commas.
                if (!modifier.isEmpty()) modifiers << modifier;
            }
            // The quantity is cut to a whole number and not rounded, so 2.9 is shown as "× 2".
            lines.append(QVariantMap{
                {QStringLiteral("name"), text(item, "name")},
                {QStringLiteral("modifiers"),
                 modifiers.isEmpty() ? QString() : QStringLiteral("+ ") + modifiers.join(QStringLiteral(", "))},
                {QStringLiteral("quantity"),
                 QStringLiteral("× ") + QString::number(static_cast<qint64>(std::trunc(number(item, "quantity"))))},
                {QStringLiteral("total"), wholeAmount(number(item, "total")) + QStringLiteral(" с")}});
        }
        // The number in the title counts order lines and not pieces: one line with a quantity of 5
        // counts as 1.
        card.insert(QStringLiteral("goodsTitle"),
                    items.isEmpty() ? QString() : QStringLiteral("ТОВАРЫ (%1)").arg(items.size()));
        // Each branch clears the other one's text, so both keys exist on every card.
        card.insert(QStringLiteral("goodsSummary"), QString());
    } else {
        card.insert(QStringLiteral("goodsTitle"), QString());
        // The first arg() fills %1 with the number of lines, and the second fills %2 and %3 in one
        // pass with the matching noun and the goods sum.
        card.insert(QStringLiteral("goodsSummary"),
                    items.isEmpty() ? QString()
                                    : QStringLiteral("%1 %2 • %3 сом")
                                          .arg(items.size())
                                          .arg(goodsWord(int(items.size())), wholeAmount(itemsTotal)));
    }
    // For a finished order the list stays empty, and the summary above stands in for it.
    card.insert(QStringLiteral("goods"), lines);
    card.insert(QStringLiteral("total"), wholeAmount(itemsTotal) + QStringLiteral(" сом"));

    if (active) {
        const CardAction action = assemblyAction(status, chip.color);
        QVariantMap a = badgeMap(action.badge);
        // Added to the badge's own keys, so the button's look and the status it leads to travel in
        // one map.
        a.insert(QStringLiteral("nextStatus"), action.nextStatus);
        card.insert(QStringLiteral("action"), a);
    }
    return card;
}

}  // namespace velkaro::delivery
