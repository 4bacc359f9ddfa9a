/*
 * Turns a journal entry, its optional detail map and a price formatter into labelled lines and a
 * table of cells. Both public functions are stateless and branch on the entry's type. The entry
 * supplies what the journal already knows and the detail supplies the rest, so a branch that
 * depends on the detail is skipped when there is none. Small helpers settle how a missing or null
 * value reads: as empty text, as 0, or as a dash chosen by the caller.
 */
#include "screens/reports/operation_detail.h"

#include "providers/currency_provider.h"
#include "screens/common/journal_format.h"

#include <QVariantList>

#include <cmath>

namespace velkaro::reports {

namespace {

// Null and missing both become empty text, which callers test to leave a line out or to put a
// substitute in.
QString text(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}
bool isSet(const QVariant& v) {
    return v.isValid() && !v.isNull();
}
double number(const QVariant& v) {
    return isSet(v) ? v.toDouble() : 0;
}
// A quantity taken as a whole number: the fraction dropped, none as 0.
double whole(const QVariant& v) {
    // Truncates towards zero: 2.9 gives 2 and -2.9 gives -2.
    return std::trunc(number(v));
}
// A quantity in its stored form: 3 stays "3", 2.5 stays "2.5".
QString stored(const QVariant& v) {
    // The default number format keeps six significant digits without trailing zeros, so a stored
    // 0.1 + 0.2 reads "0.3".
    return isSet(v) ? QString::number(v.toDouble()) : QStringLiteral("0");
}
// A detail without "items" gives an empty list, so the tables need no check of their own.
QList<QVariantMap> itemsOf(const QVariantMap& detail) {
    QList<QVariantMap> items;
    for (const QVariant& item : detail.value(QStringLiteral("items")).toList()) items.append(item.toMap());
    return items;
}

}  // namespace

// The order of the appends is the order on screen: three common lines first, then those of the
// type. Without a detail, a sale, a transfer or an audit keeps just the common lines, while an
// expense, an income or a write-off still gets its own from the entry.
QList<DetailLine> detailLines(const JournalEntry& e, const std::optional<QVariantMap>& detail,
                              const PriceFormatter& format) {
    const auto money = [&format](double v) { return moneyText(format, v); };
    QList<DetailLine> lines;
    lines.append({QStringLiteral("Статус"), entryStatusLabel(e)});
    // The name in the detail wins over the one in the journal entry; with neither, the line stays
    // and says so.
    QString employee = detail ? text(detail->value(QStringLiteral("employee_name"))) : QString();
    if (employee.isEmpty()) employee = e.employeeName;
    lines.append({QStringLiteral("Сотрудник"), employee.isEmpty() ? QStringLiteral("Не указан") : employee});
    lines.append({QStringLiteral("Дата"), _formatDateTimeFull(e.dateTime)});

    if (e.type == QLatin1String("expense")) {
        const bool deleted = e.status == QLatin1String("deleted");
        lines.append({QStringLiteral("Сумма"), money(e.total), deleted ? LineTone::Red : LineTone::Plain});
        if (e.createdBy) lines.append({QStringLiteral("Добавил(а)"), *e.createdBy});
        if (deleted) {
            if (e.deletedBy) lines.append({QStringLiteral("Удалил(а)"), *e.deletedBy, LineTone::Red});
            if (e.deletedAt)
                lines.append({QStringLiteral("Дата удаления"), _formatDateTimeFull(*e.deletedAt), LineTone::Red});
        }
    }
    // Most of these values come from the entry, yet they wait for the detail, so the sale's lines
    // appear together with its profit.
    if (e.type == QLatin1String("sale") && detail) {
        if (e.clientName) lines.append({QStringLiteral("Клиент"), *e.clientName});
        lines.append({QStringLiteral("Оплата"), paymentMethodLabel(e.paymentMethod)});
        if (e.discountAmount > 0) lines.append({QStringLiteral("Скидка"), money(e.discountAmount)});
        // Received 700 of 1000 gives a paid line of 700 and a red debt of 300. An absent amount,
        // or one that covers the total, adds neither line.
        if (e.receivedAmount && *e.receivedAmount < e.total) {
            lines.append({QStringLiteral("Оплачено"), money(*e.receivedAmount)});
            lines.append({QStringLiteral("Долг"), money(e.total - *e.receivedAmount), LineTone::Red});
        }
        // Tested for presence and not for being above zero, so a profit of 0 or a loss is still
        // shown.
        if (isSet(detail->value(QStringLiteral("net_profit"))))
            lines.append({QStringLiteral("Чистая прибыль"), money(number(detail->value(QStringLiteral("net_profit"))))});
    }
    if (e.type == QLatin1String("income") && !e.supplier.isEmpty())
        lines.append({QStringLiteral("Поставщик"), e.supplier});
    if (e.type == QLatin1String("transfer") && detail) {
        // Any direction other than "outgoing" is labelled as coming from the other warehouse.
        if (!e.otherWarehouse.isEmpty())
            lines.append({e.direction == QLatin1String("outgoing") ? QStringLiteral("Куда") : QStringLiteral("Откуда"),
                          e.otherWarehouse});
        // An empty mode leaves the line out; a mode other than the two named ones reads as the
        // simple kind.
        if (!e.pricingMode.isEmpty())
            lines.append({QStringLiteral("Тип"), e.pricingMode == QLatin1String("cost")      ? QStringLiteral("По себестоимости")
                                                 : e.pricingMode == QLatin1String("selling") ? QStringLiteral("По продажной")
                                                                                             : QStringLiteral("Простое")});
        const QString sender = text(detail->value(QStringLiteral("sender_employee_name")));
        const QString receiver = text(detail->value(QStringLiteral("receiver_employee_name")));
        if (!sender.isEmpty()) lines.append({QStringLiteral("Отправитель"), sender});
        if (!receiver.isEmpty()) lines.append({QStringLiteral("Получатель"), receiver});
    }
    if (e.type == QLatin1String("audit") && detail) {
        lines.append({QStringLiteral("Склад"), text(detail->value(QStringLiteral("warehouse_name")))});
        // The three counts are shown even at 0, and a missing one also reads as 0. The losses line
        // below appears just for a value above zero.
        lines.append({QStringLiteral("Совпадает"), QString::number(detail->value(QStringLiteral("match_count")).toInt()),
                      LineTone::Green});
        lines.append({QStringLiteral("Излишек"), QString::number(detail->value(QStringLiteral("surplus_count")).toInt()),
                      LineTone::Blue});
        lines.append({QStringLiteral("Недостача"),
                      QString::number(detail->value(QStringLiteral("shortage_count")).toInt()), LineTone::Red});
        const double losses = number(detail->value(QStringLiteral("total_shortage_value")));
        if (losses > 0) lines.append({QStringLiteral("Потери"), money(losses), LineTone::Red});
    }
    if (e.type == QLatin1String("write_off")) {
        // Both lines come from the entry, so they show even when the detail could not be read.
        lines.append({QStringLiteral("Позиций"), QString::number(e.itemsCount)});
        lines.append({QStringLiteral("Убыток"), money(e.total), LineTone::Red});
    }
    return lines;
}

// Each type's branch fills its own table and returns it. Cells are matched to the head by
// position, so a column added to a head must be added at the same place in the rows.
std::optional<DetailTable> detailTable(const JournalEntry& e, const std::optional<QVariantMap>& detail,
                                       const PriceFormatter& format) {
    if (!detail) return std::nullopt;
    const auto money = [&format](double v) { return moneyText(format, v); };
    const QList<QVariantMap> items = itemsOf(*detail);
    DetailTable t;
    if (e.type == QLatin1String("sale") || e.type == QLatin1String("income")) {
        // A sale is priced by what the customer paid per unit, an income by what the goods cost.
        const QString priceKey = e.type == QLatin1String("sale") ? QStringLiteral("selling_price") : QStringLiteral("cost_price");
        t.head = {QStringLiteral("Товар"), QStringLiteral("Кол-во"), QStringLiteral("Цена"), QStringLiteral("Итого")};
        for (const QVariantMap& i : items) {
            const QString name = text(i.value(QStringLiteral("product_name")));
            // The dropped fraction is left out of the row's total as well: 2.5 at a price of 100
            // shows as 2 and 200.
            const double qty = whole(i.value(QStringLiteral("quantity")));
            const double price = number(i.value(priceKey));
            t.rows.append({{name.isEmpty() ? QStringLiteral("Без названия") : name},
                           {QString::number(qty, 'f', 0)},
                           {money(price)},
                           {money(price * qty)}});
        }
        // Taken from the entry and not summed from the rows, so it can differ from their sum where
        // a fraction was dropped.
        t.foot = {{QStringLiteral("ИТОГО")}, {money(e.total), LineTone::Accent}};
        return t;
    }
    if (e.type == QLatin1String("transfer")) {
        // Returned before the head is set, so that the view gets the text without column titles.
        if (items.isEmpty()) {
            t.emptyText = QStringLiteral("Нет позиций");
            return t;
        }
        t.head = {QStringLiteral("Товар"), QStringLiteral("Отпр."), QStringLiteral("Получ."), QStringLiteral("Цена")};
        for (const QVariantMap& i : items) {
            const QVariant received = i.value(QStringLiteral("quantity_received"));
            // A received quantity of 0 is shown like one not yet recorded: a dimmed dash.
            const bool none = !isSet(received) || received.toDouble() == 0;
            t.rows.append({{text(i.value(QStringLiteral("product_name")))},
                           {stored(i.value(QStringLiteral("quantity_sent")))},
                           none ? DetailCell{QStringLiteral("—"), LineTone::Plain, true} : DetailCell{stored(received)},
                           {money(number(i.value(QStringLiteral("cost_price"))))}});
        }
        return t;
    }
    if (e.type == QLatin1String("write_off")) {
        t.head = {QStringLiteral("Товар"), QStringLiteral("Причина"), QStringLiteral("Кол"), QStringLiteral("Убыток")};
        for (const QVariantMap& i : items) {
            // Kept as a variant so that a null reason reaches reasonLabel as "none" and not as an
            // empty string.
            const QVariant reason = i.value(QStringLiteral("reason"));
            // The amount as stored: a kitchen's write-off takes fractions of an ingredient (0.45 кг).
            const double loss = number(i.value(QStringLiteral("cost_price"))) * number(i.value(QStringLiteral("quantity")));
            t.rows.append({{text(i.value(QStringLiteral("product_name")))},
                           {reasonLabel(isSet(reason) ? std::optional<QString>(reason.toString()) : std::nullopt),
                            LineTone::Amber},
                           {stored(i.value(QStringLiteral("quantity")))},
                           {money(loss), LineTone::Red}});
            // A comment takes a row of its own with a single cell, so the number of rows can
            // exceed the number of items.
            const QString comment = text(i.value(QStringLiteral("comment")));
            if (!comment.isEmpty()) t.rows.append({{comment, LineTone::Plain, true}});
        }
        // The total is the one stored in the detail, not a sum of the rows; a null reads as 0.
        t.foot = {{QStringLiteral("ИТОГО УБЫТОК")},
                  {money(number(detail->value(QStringLiteral("total_cost")))), LineTone::Red}};
        return t;
    }
    if (e.type == QLatin1String("audit")) {
        t.head = {QStringLiteral("Товар"), QStringLiteral("Сист."), QStringLiteral("Факт"), QStringLiteral("Разн.")};
        for (const QVariantMap& i : items) {
            // The snapshot quantity steps in just when "expected" is missing or null; a stored 0
            // is a real expectation and stays.
            QVariant expected = i.value(QStringLiteral("expected"));
            if (!isSet(expected)) expected = i.value(QStringLiteral("snapshot_quantity"));
            const QVariant actual = i.value(QStringLiteral("actual_quantity"));
            // An unchecked item keeps this dash, so that it is not taken for a counted item
            // without a difference.
            DetailCell diff{QStringLiteral("—"), LineTone::Plain, true};
            if (i.value(QStringLiteral("is_checked")).toInt() == 1) {
                // The stored difference is used, not one worked out from the two columns. -3 shows
                // as "-3" in red, 2 as "+2" in blue and 0 in green; the plus is added by hand
                // because number formatting writes just the minus.
                const double d = number(i.value(QStringLiteral("difference")));
                diff = d == 0  ? DetailCell{QStringLiteral("0"), LineTone::Green}
                       : d < 0 ? DetailCell{QString::number(d), LineTone::Red}
                               : DetailCell{QStringLiteral("+") + QString::number(d), LineTone::Blue};
            }
            // An actual quantity of 0 shows as "0", while one not entered shows as a dash.
            t.rows.append({{text(i.value(QStringLiteral("product_name")))},
                           {stored(expected), LineTone::Plain, true},
                           {isSet(actual) ? stored(actual) : QStringLiteral("—")},
                           diff});
        }
        return t;
    }
    return std::nullopt;
}

}  // namespace velkaro::reports
