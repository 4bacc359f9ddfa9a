/*
 * Turns dashboard figures and records into texts, colours, tones and layout numbers. The functions
 * keep no state: money is printed through a function the caller passes in, and results come back
 * as plain values. A card's kind is told by Russian words in its label, and an operation's kind by
 * its type string, so a changed wording changes the badge tone, the breakdown or the mark. Bad or
 * absent input mostly ends in a neutral text or an empty value instead of an error.
 */
#include "screens/dashboard/dashboard_rules.h"

#include "models/record_json.h"
#include "providers/currency_provider.h"
#include "screens/common/journal_format.h"
#include "theme/app_theme.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace velkaro::dashboard {

// Only the fields that differ from the narrow defaults in Layout are set, so a medium window still
// has two key figures per row and unpaired cards.
Layout layoutFor(double width) {
    Layout l;
    if (width >= 1100) {
        l.kind = LayoutKind::Wide;
        l.margin = 24;
        l.kpiPerRow = 4;
        l.quickActionColumns = 4;
        l.largeQuickActions = true;
        l.sideBySide = true;
        l.halfWidthAlerts = true;
        l.bottomSpace = 0;
    } else if (width >= AppTheme::mediumWidth()) {
        l.kind = LayoutKind::Medium;
        l.margin = 16;
        l.quickActionColumns = 4;
        l.bottomSpace = 0;
    }
    return l;
}

// Four items in 1000 with gaps of 16 get (1000 - 48) / 4 = 238 each. Gaps wider than the space
// give 0, not a negative width.
double itemWidth(double available, int perRow, double gap) {
    if (perRow < 1) return available;
    return std::max(0.0, (available - (perRow - 1) * gap) / perRow);
}

// The match is case-sensitive and accepts the word inside a longer one, so "Расходы" counts and
// "расходы" does not.
bool isCostLike(const QString& label) {
    return label.contains(u"Расход") || label.contains(u"Потери");
}

ChangeBadge changeBadge(const QString& label, double change, const QString& compareLabel) {
    ChangeBadge badge;
    // NaN has to be caught here: NaN > 0 is false, so it would otherwise pass for a fall.
    if (change == 0 || std::isnan(change)) {
        badge.text = QStringLiteral("без изменений");
        return badge;
    }
    const bool up = change > 0;
    const bool costLike = isCostLike(label);
    // True for the two good cases, a rise on an ordinary card and a fall on a cost card.
    badge.tone = up != costLike ? Tone::Good : Tone::Bad;
    // An infinite change has no percentage to print and gets a word; the tone chosen above stays.
    if (std::isinf(change)) {
        badge.text = up ? QStringLiteral("↑ новое") : QStringLiteral("↓ новое");
        return badge;
    }
    // The captions already read "vs вчера"; a bare caption gets its "vs" here, never twice.
    const QString caption = compareLabel.startsWith(u"vs ") ? compareLabel : QStringLiteral("vs ") + compareLabel;
    // The number brings its own minus, so a sign is added for a rise only: -5 with "вчера" reads
    // "-5.0% vs вчера".
    badge.text = (up ? QStringLiteral("+") : QString()) + QString::number(change, 'f', 1) + QStringLiteral("% ") + caption;
    return badge;
}

QString kpiValueText(double value, bool isMoney, const std::function<QString(double)>& money) {
    if (isMoney) return moneyText(money, value);
    return QString::number(static_cast<long long>(std::trunc(value)));
}

// The tests run in order and the first match wins, so their order matters for a label that holds
// more than one of these words.
BreakdownKind breakdownKindFor(const QString& label) {
    if (label.contains(u"Расход")) return BreakdownKind::Expenses;
    if (label.contains(u"прибыль") || label.contains(u"Убыток"))
        return BreakdownKind::Profit;
    if (label.contains(u"Продаж")) return BreakdownKind::Sales;
    if (label.contains(u"Средний чек")) return BreakdownKind::AvgCheck;
    if (label.contains(u"Потери")) return BreakdownKind::Audit;
    return BreakdownKind::None;
}

// The table fixes the order of the segments. Receipts that do not count as expenses enter it as 0
// and fall out with the other empty parts.
QList<ExpensePart> expenseParts(const KpiBreakdown& b, bool arrivalAsExpense) {
    const ExpensePart all[] = {
        {QStringLiteral("Закупки"), arrivalAsExpense ? b.totalIncome : 0.0, 0xFF00B894},
        {QStringLiteral("Списания"), b.writeOffCosts, 0xFFD63031},
        {QStringLiteral("Потери ревизий"), b.auditLosses, 0xFFE17055},
        {QStringLiteral("Перемещения"), b.transferCosts, 0xFF0984E3},
        {QStringLiteral("Расходы сотрудников"), b.employeeExpenses, 0xFF6C5CE7},
    };
    QList<ExpensePart> parts;
    QList<double> amounts;
    for (const ExpensePart& p : all)
        if (p.amount > 0) {
            parts.append(p);
            amounts.append(p.amount);
        }
    // Weights are taken over the kept amounts only, so weights[i] belongs to parts[i].
    const QList<int> weights = barWeights(amounts);
    for (int i = 0; i < parts.size(); ++i) parts[i].weight = weights[i];
    return parts;
}

QList<int> barWeights(const QList<double>& amounts) {
    double total = 0;
    for (double a : amounts) total += a;
    QList<int> weights;
    for (double a : amounts) {
        // Amounts 700, 299 and 1 give 70, 30 and 0, and the 0 is raised to 1. The sum is then 101,
        // so read the weights as proportions, not as exact percentages. When the total is not
        // positive, every amount weighs 1, which also avoids a division by zero.
        const double share = total > 0 ? std::round(a / total * 100.0) : 1.0;
        weights.append(std::clamp(static_cast<int>(share), 1, 100));
    }
    return weights;
}

// Five amounts give index 2. Four also give 2, the smaller of the two middle amounts, because the
// largest stands first.
std::optional<int> medianIndex(int n) {
    if (n <= 2) return std::nullopt;
    return n / 2;
}

// Exactly 30 is still middling.
Tone marginTone(double marginPercent) {
    return marginPercent > 30 ? Tone::Good : Tone::Middling;
}

// Halves round away from zero, so 30.5 reads "31%".
QString marginText(double marginPercent) {
    return QString::number(static_cast<long long>(std::llround(marginPercent))) + QStringLiteral("%");
}

namespace {

template <class Key>
QList<TopProduct> sortedBy(QList<TopProduct> products, int limit, Key key) {
    // The sort is stable: products with equal keys keep the order they came in, so the list does
    // not shuffle between rebuilds.
    std::stable_sort(products.begin(), products.end(),
                     [&key](const TopProduct& a, const TopProduct& b) { return key(a) > key(b); });
    // A negative limit is raised to 0 and gives an empty list.
    if (products.size() > limit) products.resize(std::max(0, limit));
    return products;
}

}  // namespace

QList<TopProduct> topByProfit(QList<TopProduct> products, int limit) {
    return sortedBy(std::move(products), limit, [](const TopProduct& p) { return p.profit; });
}

QList<TopProduct> topBySold(QList<TopProduct> products, int limit) {
    return sortedBy(std::move(products), limit, [](const TopProduct& p) { return double(p.totalQty); });
}

// The first point has no predecessor to differ from and so gets no dot.
bool chartDot(const QList<double>& values, int i) {
    if (values.size() > kMaxDottedPoints || i <= 0 || i >= values.size()) return false;
    return values[i] != values[i - 1];
}

int labelStep(int count) {
    return count > 12 ? 3 : 1;
}

// With 13 points the labels stand at 0, 3, 6, 9 and 12; with 12 points each one is shown.
bool showsAxisLabel(int count, int i) {
    return i >= 0 && i < count && i % labelStep(count) == 0;
}

QString pieces(const QVariant& qty) {
    const double v = qty.isValid() ? qty.toDouble() : 0.0;
    return QString::number(static_cast<long long>(std::trunc(v))) + QStringLiteral(" шт");
}

bool rankTinted(int index) {
    return index >= 0 && index < 3;
}

std::uint32_t profitColor(double profit) {
    return profit < 0 ? kRed : kGreen;
}

namespace {

// An absent or empty value yields an invalid time without reaching the parser; both callers below
// turn an invalid time into empty text.
QDateTime soldAt(const QVariant& value) {
    const QString text = value.toString();
    return text.isEmpty() ? QDateTime() : json::parseDateTime(text);
}

}  // namespace

QString goodsSoldWhen(const QVariant& lastSoldAt) {
    const QDateTime t = soldAt(lastSoldAt);
    return t.isValid() ? t.toString(QStringLiteral("dd.MM HH:mm")) : QString();
}

QString serviceSoldWhen(const QVariant& lastSoldAt) {
    const QDateTime t = soldAt(lastSoldAt);
    return t.isValid() ? t.toString(QStringLiteral("dd.MM")) : QString();
}

QString marginLine(double marginPercent) {
    // Written as a negated comparison so that NaN takes the dash as well.
    if (!(marginPercent >= 0)) return QStringLiteral("—");
    return QString::number(marginPercent, 'f', 1) + QStringLiteral("%");
}

QString clientDateText(const QDateTime& lastPurchaseAt) {
    if (!lastPurchaseAt.isValid() || lastPurchaseAt.date().year() <= 2000) return {};
    return formatDate(lastPurchaseAt);
}

int topShown(bool showAll, int n) {
    return showAll ? n : std::min(3, n);
}

QString topProductsButton(bool showAll) {
    return showAll ? QStringLiteral("Скрыть") : QStringLiteral("Показать все");
}

QString topClientsButton(bool showAll, int n) {
    // Up to three clients are in view either way, as topShown() has it, so there is nothing to
    // unfold.
    if (n <= 3) return {};
    return showAll ? QStringLiteral("Свернуть") : QStringLiteral("Показать всех (") + QString::number(n) + u')';
}

// Normal products are left out of the counts, so the three numbers need not add up to the list's
// length.
ZoneCounts zoneCounts(const QList<Product>& products) {
    ZoneCounts c;
    for (const Product& p : products) {
        switch (p.stockZone()) {
            case StockZone::critical: ++c.critical; break;
            case StockZone::low: ++c.low; break;
            case StockZone::excess: ++c.excess; break;
            case StockZone::normal: break;
        }
    }
    return c;
}

// The normal zone leaves the switch and takes the last return, as does a value outside the enum.
// With no default label, a compiler can warn here when a zone is added.
std::uint32_t zoneColor(StockZone zone) {
    switch (zone) {
        case StockZone::critical: return 0xFFE53935;
        case StockZone::low: return 0xFFFFB300;
        case StockZone::excess: return 0xFF1E88E5;
        case StockZone::normal: break;
    }
    return 0xFF43A047;
}

QString zoneLabel(StockZone zone) {
    switch (zone) {
        case StockZone::critical: return QStringLiteral("Критично");
        case StockZone::low: return QStringLiteral("Обратить внимание");
        case StockZone::excess: return QStringLiteral("Избыток");
        case StockZone::normal: break;
    }
    return QStringLiteral("Норма");
}

QString periodWord(DatePreset preset) {
    switch (preset) {
        case DatePreset::today: return QStringLiteral("сегодня");
        case DatePreset::yesterday: return QStringLiteral("вчера");
        case DatePreset::week: return QStringLiteral("неделя");
        case DatePreset::month: return QStringLiteral("месяц");
        case DatePreset::custom: break;
    }
    return QStringLiteral("период");
}

QString soldLabel(DatePreset preset) {
    return QStringLiteral("Продано (") + periodWord(preset) + u')';
}

// Both lists share one rule, so they fold and unfold at the same lengths.
MoreButton stockMoreButton(int visible, int length) {
    return listMoreButton(visible, length);
}

// With 5 of 23 rows visible the text is "Ещё 10 (18 осталось)". The 10 is fixed in the text and
// has to agree with kStockStep and kOpsStep.
MoreButton listMoreButton(int visible, int length) {
    if (visible < length)
        return {MoreAction::More, QStringLiteral("Ещё 10 (") + QString::number(length - visible) +
                                      QStringLiteral(" осталось)")};
    if (length > kStockFirstRows) return {MoreAction::Less, QStringLiteral("Свернуть")};
    return {};
}

// Works on a copy, so the caller can compare old and new to see which half changed.
StockSort sortTap(StockSort current, StockSortField tapped) {
    if (tapped == current.field) current.ascending = !current.ascending;
    else current.field = tapped;
    return current;
}

OpsMark opsMark(const QString& type) {
    if (type == u"sale") return {QStringLiteral("shopping_cart"), 0xFF6C5CE7};
    if (type == u"transfer") return {QStringLiteral("swap_horiz"), 0xFFE67E22};
    if (type == u"audit") return {QStringLiteral("checklist"), 0xFFE17055};
    if (type == u"write_off") return {QStringLiteral("delete_sweep"), 0xFFD63031};
    // Receipts have no test of their own: they and any unknown type share this mark.
    return {QStringLiteral("download"), 0xFF00B894};
}

QString opsAmountText(const JournalEntry& entry, const std::function<QString(double)>& money) {
    if (entry.type == u"audit") return QString::number(entry.itemsCount) + QStringLiteral(" поз.");
    return moneyText(money, entry.total);
}

// Two chains in a row: the first adds the lines peculiar to a kind, the second the counts. An
// unknown type passes the first untouched and still gets its employee and its number of lines.
QList<InfoLine> opsDetails(const JournalEntry& e, const std::function<QString(double)>& money) {
    const auto amount = [&money](double v) { return moneyText(money, v); };
    QList<InfoLine> lines{{QStringLiteral("Сотрудник"), e.employeeName}};
    if (e.type == u"sale") {
        lines.append({QStringLiteral("Оплата"), reports::paymentMethodLabel(e.paymentMethod)});
        if (e.discountAmount > 0) lines.append({QStringLiteral("Скидка"), amount(e.discountAmount)});
    } else if (e.type == u"income") {
        if (!e.supplier.isEmpty()) lines.append({QStringLiteral("Поставщик"), e.supplier});
    } else if (e.type == u"transfer") {
        if (!e.otherWarehouse.isEmpty())
            lines.append({e.direction == u"outgoing" ? QStringLiteral("Склад-получатель")
                                                     : QStringLiteral("Склад-отправитель"),
                          e.otherWarehouse});
    }
    if (e.type == u"audit") {
        lines.append({QStringLiteral("Совпадает"), QString::number(e.matchCount)});
        lines.append({QStringLiteral("Излишек"), QString::number(e.surplusCount)});
        lines.append({QStringLiteral("Недостача"), QString::number(e.shortageCount)});
    } else {
        lines.append({QStringLiteral("Товаров"), QString::number(e.itemsCount) + QStringLiteral(" поз. (") +
                                                     QString::number(e.totalQty) + QStringLiteral(" шт)")});
    }
    // The optional is tested before it is read; no comment and an empty one both leave the line
    // out.
    if (e.notes && !e.notes->isEmpty()) lines.append({QStringLiteral("Комментарий"), *e.notes});
    return lines;
}

QString opsReportLocation(const QString& id, const QString& type) {
    // QUrlQuery takes "%41" in a value for an encoded "A" and leaves a '+' bare, which the router reads
    // as a blank: each value goes in encoded whole, so it comes back exactly as it was.
    const auto encoded = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // An id "a+b" goes in as "a%2Bb" and "%41" as "%2541", so one decoding gives back the original
    // text.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), encoded(id));
    query.addQueryItem(QStringLiteral("type"), encoded(type));
    return QStringLiteral("/reports?") + query.toString(QUrl::FullyEncoded);
}

}  // namespace velkaro::dashboard
