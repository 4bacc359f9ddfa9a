// The dashboard's display rules as tables: layout by width, the change badge (cost-like cards, the loss
// card, new and unchanged figures), the value text, which breakdown a card shows, the expenses bar, the
// median, the margin badge and the chart's dots and axis labels; the goods, services and top-list rows
// (pieces, place tints, profit colour, dates, margin, the show-all buttons) and the stock card (zone
// counts, the more/less button, the period word, the sort tap); the recent operations (type marks, the
// amount or line count, an opened operation's lines by kind, the reports location with encoded values).

#include "routing/route_location.h"
#include "screens/dashboard/dashboard_rules.h"

#include <QTest>

#include <limits>

using namespace velkaro;
using namespace velkaro::dashboard;

// Feeds fixed inputs to the functions of dashboard_rules and compares the results with literal
// texts, numbers and colours. Most tests come in pairs: a slot ending in _data fills a table, and
// the slot of the same name runs once per row and fetches the columns by name, so addColumn and
// QFETCH must agree on name and type. The metatype declarations let Tone, MoreAction and
// JournalEntry be stored in such columns. The helpers in the unnamed namespace build small inputs,
// and the tests keep no state between them.
Q_DECLARE_METATYPE(velkaro::dashboard::Tone)
Q_DECLARE_METATYPE(velkaro::dashboard::MoreAction)
Q_DECLARE_METATYPE(velkaro::JournalEntry)

namespace {

// An infinite change stands for a comparison with nothing: the badge then shows a word instead of
// a percentage, and the sign picks the arrow.
const double kInf = std::numeric_limits<double>::infinity();
const QString kVs = QStringLiteral("vs вчера");

// Gives the row exactly the QList<double> its column was declared with, so that whole numbers such
// as {50, 50} can be written plainly.
QList<double> values(std::initializer_list<double> v) {
    return QList<double>(v);
}

Product stocked(int quantity, int minStock, std::optional<int> maxStock = std::nullopt) {
    Product::Data d;
    d.name = QStringLiteral("p");
    d.quantity = quantity;
    d.minStock = minStock;
    d.maxStock = maxStock;
    return Product(std::move(d));
}

// A money formatter with a fixed form, 1500 giving "1500.00 с", handed to the rules so that the
// expected texts do not depend on the app's own formatting.
QString som(double v) {
    return QString::number(v, 'f', 2) + QStringLiteral(" с");
}

// The numbers differ from one another, so a rule that mixes up lines (3), pieces (12) and the
// amount (1500) gives a visibly wrong text.
JournalEntry entry(const QString& type) {
    JournalEntry e;
    e.id = QStringLiteral("id-1");
    e.type = type;
    e.employeeName = QStringLiteral("Бакыт");
    e.total = 1500;
    e.itemsCount = 3;
    e.totalQty = 12;
    return e;
}

QStringList linesOf(const QList<InfoLine>& lines) {
    QStringList out;
    for (const InfoLine& l : lines) out << l.label + QStringLiteral(": ") + l.value;
    return out;
}

}  // namespace

class TestDashboardRules : public QObject {
    Q_OBJECT

private slots:
    void layoutByWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("kpiPerRow");
        QTest::addColumn<int>("actionColumns");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<int>("bottom");
        // The limits belong to the wider layout: 1100 is already wide and 600 already medium. The
        // next row uses 1099.5 because rounding the width to a whole number first would make it
        // wide.
        QTest::newRow("wide at 1100") << 1100.0 << int(LayoutKind::Wide) << 24 << 4 << 4 << true << 0;
        QTest::newRow("medium just below") << 1099.5 << int(LayoutKind::Medium) << 16 << 2 << 4 << false << 0;
        QTest::newRow("medium at 600") << 600.0 << int(LayoutKind::Medium) << 16 << 2 << 4 << false << 0;
        QTest::newRow("narrow below 600") << 599.0 << int(LayoutKind::Narrow) << 12 << 2 << 2 << false << 100;
    }
    void layoutByWidth() {
        QFETCH(double, width);
        const Layout l = layoutFor(width);
        QFETCH(int, kind);
        QCOMPARE(int(l.kind), kind);
        QFETCH(int, margin);
        QCOMPARE(l.margin, margin);
        QFETCH(int, kpiPerRow);
        QCOMPARE(l.kpiPerRow, kpiPerRow);
        QFETCH(int, actionColumns);
        QCOMPARE(l.quickActionColumns, actionColumns);
        QFETCH(bool, sideBySide);
        QCOMPARE(l.sideBySide, sideBySide);
        // These two flags have no column because they follow the kind, which was compared with the
        // table above.
        QCOMPARE(l.halfWidthAlerts, l.kind == LayoutKind::Wide);
        QCOMPARE(l.largeQuickActions, l.kind == LayoutKind::Wide);
        QFETCH(int, bottom);
        QCOMPARE(l.bottomSpace, bottom);
    }

    void cardWidths() {
        // Four cards across 1000 with gaps of 12; a fifth card on its own row keeps the same width.
        QCOMPARE(itemWidth(1000, 4, 12), 241.0);
        // The gaps are taken off before dividing: (300 - 12) / 2 = 144, and above (1000 - 3 * 12)
        // / 4 = 241.
        QCOMPARE(itemWidth(300, 2, 12), 144.0);
        // One gap of 12 is wider than the whole space of 5; the width stops at 0 instead of going
        // negative.
        QCOMPARE(itemWidth(5, 2, 12), 0.0);
    }

    void badge_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("change");
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("text");
        const QString vs = QStringLiteral("% vs вчера");
        QTest::newRow("expenses new") << "Расходы" << kInf << Tone::Bad << "↑ новое";
        QTest::newRow("sales new") << "Продаж" << kInf << Tone::Good << "↑ новое";
        // The word stays the same in both directions; only the arrow and the tone tell a figure
        // that vanished from one that appeared.
        QTest::newRow("sales gone") << "Продаж" << -kInf << Tone::Bad << "↓ новое";
        QTest::newRow("audit losses gone") << "Потери (ревизия)" << -kInf << Tone::Good << "↓ новое";
        QTest::newRow("unchanged") << "Расходы" << 0.0 << Tone::Neutral << "без изменений";
        QTest::newRow("unchanged profit") << "Чистая прибыль" << 0.0 << Tone::Neutral << "без изменений";
        QTest::newRow("profit up, one decimal") << "Чистая прибыль" << 12.345 << Tone::Good << "+12.3" + vs;
        // The value -7.25 is exact in binary, so this row fixes how a tie is rounded: away from
        // zero, to -7.3. A plus is written for a rise, while a fall brings its own minus.
        QTest::newRow("avg check down keeps its minus") << "Средний чек" << -7.25 << Tone::Bad << "-7.3" + vs;
        QTest::newRow("expenses up") << "Расходы" << 4.0 << Tone::Bad << "+4.0" + vs;
        QTest::newRow("expenses down") << "Расходы" << -50.0 << Tone::Good << "-50.0" + vs;
        // The loss card carries the change of the signed profit.
        QTest::newRow("loss shrinking") << "Убыток" << 40.0 << Tone::Good << "+40.0" + vs;
        // This label must therefore not count as cost-like, which costLike checks directly: a fall
        // is bad here, though it is good for expenses.
        QTest::newRow("fall into loss") << "Убыток" << -150.0 << Tone::Bad << "-150.0" + vs;
    }
    void badge() {
        QFETCH(QString, label);
        QFETCH(double, change);
        const ChangeBadge b = changeBadge(label, change, kVs);
        QFETCH(Tone, tone);
        QCOMPARE(int(b.tone), int(tone));
        QFETCH(QString, text);
        QCOMPARE(b.text, text);
    }

    void costLike() {
        QVERIFY(isCostLike(QStringLiteral("Расходы")));
        QVERIFY(isCostLike(QStringLiteral("Потери (ревизия)")));
        QVERIFY(!isCostLike(QStringLiteral("Убыток")));
        QVERIFY(!isCostLike(QStringLiteral("Средний чек")));
    }

    void valueText() {
        const auto money = [](double v) { return QStringLiteral("%1 сом").arg(v); };
        QCOMPARE(kpiValueText(12, false, money), QStringLiteral("12"));
        // The count is cut and not rounded, so 12.9 gives 12. The formatter is used only when the
        // flag says the value is money.
        QCOMPARE(kpiValueText(12.9, false, money), QStringLiteral("12"));
        QCOMPARE(kpiValueText(1500.5, true, money), QStringLiteral("1500.5 сом"));
    }

    void breakdownKind_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("kind");
        QTest::newRow("expenses") << "Расходы" << int(BreakdownKind::Expenses);
        QTest::newRow("profit") << "Чистая прибыль" << int(BreakdownKind::Profit);
        // Both labels lead to the profit breakdown, so the card keeps its details when the result
        // turns negative.
        QTest::newRow("loss") << "Убыток" << int(BreakdownKind::Profit);
        QTest::newRow("sales") << "Продаж" << int(BreakdownKind::Sales);
        QTest::newRow("avg check") << "Средний чек" << int(BreakdownKind::AvgCheck);
        QTest::newRow("audit") << "Потери (ревизия)" << int(BreakdownKind::Audit);
        QTest::newRow("other") << "Клиенты" << int(BreakdownKind::None);
    }
    void breakdownKind() {
        QFETCH(QString, label);
        QFETCH(int, kind);
        QCOMPARE(int(breakdownKindFor(label)), kind);
    }

    void weights_data() {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QList<int>>("weights");
        QTest::newRow("even") << values({50, 50}) << QList<int>{50, 50};
        QTest::newRow("rounded") << values({1, 2}) << QList<int>{33, 67};
        // Of 1002 in total the parts round to 100 and 0, and the 0 is raised to 1. The weights can
        // therefore add up to more than 100 and have to be used as relative shares.
        QTest::newRow("tiny part still shows") << values({1000, 2}) << QList<int>{100, 1};
        QTest::newRow("one part") << values({7}) << QList<int>{100};
        QTest::newRow("none") << values({}) << QList<int>{};
    }
    void weights() {
        QFETCH(QList<double>, amounts);
        QFETCH(QList<int>, weights);
        QCOMPARE(barWeights(amounts), weights);
    }

    void expensePartsFollowSetting() {
        KpiBreakdown b;
        b.totalIncome = 5000;
        b.writeOffCosts = 300;
        b.transferCosts = 0;
        b.employeeExpenses = 700;
        QList<ExpensePart> parts = expenseParts(b, true);
        // Three parts and not four, because the transfer costs are 0 and a zero amount gets no
        // part.
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].label, QStringLiteral("Закупки"));
        QCOMPARE(parts[1].label, QStringLiteral("Списания"));
        QCOMPARE(parts[2].label, QStringLiteral("Расходы сотрудников"));
        QCOMPARE(parts[2].color, 0xFF6C5CE7u);
        // Of 6000 in total, 5000, 300 and 700 round to 83, 5 and 12.
        QCOMPARE(parts[0].weight + parts[1].weight + parts[2].weight, 100);
        // Receipts that do not count as expenses stay out, so the parts add up to the card.
        parts = expenseParts(b, false);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].label, QStringLiteral("Списания"));
        // The shares are worked out again over what is left: 300 of 1000 is 30.
        QCOMPARE(parts[0].weight, 30);
        QVERIFY(expenseParts(KpiBreakdown(), true).isEmpty());
    }

    void median() {
        QVERIFY(!medianIndex(0));
        QVERIFY(!medianIndex(2));
        // The index is half the count, cut to a whole number, in a list that starts with the
        // largest. A missing index would show as -1, which no expected value equals.
        QCOMPARE(medianIndex(3).value_or(-1), 1);  // the second largest
        QCOMPARE(medianIndex(4).value_or(-1), 2);  // the third largest
    }

    void margin_data() {
        QTest::addColumn<double>("margin");
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 amber") << 30.0 << Tone::Middling << "30%";
        // The tone comes from the exact margin and the text from the rounded one, so two badges
        // reading "30%" can differ in colour: green starts above 30, not at it.
        QTest::newRow("30.1 green") << 30.1 << Tone::Good << "30%";
        QTest::newRow("rounded") << 45.6 << Tone::Good << "46%";
        // The badge prints -1 as it stands, whereas marginLine, tested in margins, turns it into a
        // dash.
        QTest::newRow("unknown") << -1.0 << Tone::Middling << "-1%";
    }
    void margin() {
        QFETCH(double, margin);
        QFETCH(Tone, tone);
        QCOMPARE(int(marginTone(margin)), int(tone));
        QFETCH(QString, text);
        QCOMPARE(marginText(margin), text);
    }

    void topLists() {
        QList<TopProduct> products;
        for (int i = 0; i < 7; ++i) {
            TopProduct p;
            p.productName = QString::number(i);
            // Multiplying by 37 scatters the profits over the list without repeats, so the result
            // cannot be right merely because the input was already sorted.
            p.profit = (i * 37) % 7;  // 0, 2, 4, 6, 1, 3, 5
            p.totalQty = 10 - i;
            products.append(p);
        }
        // The five kept are the profits 6, 5, 4, 3 and 2, which belong to the names 3, 6, 2, 5 and
        // 1.
        const QList<TopProduct> byProfit = topByProfit(products);
        QCOMPARE(byProfit.size(), 5);
        QCOMPARE(byProfit.first().productName, QStringLiteral("3"));
        QCOMPARE(byProfit.last().productName, QStringLiteral("1"));  // profit 2; the profits 0 and 1 fall out
        const QList<TopProduct> bySold = topBySold(products);
        QCOMPARE(bySold.first().productName, QStringLiteral("0"));
        QCOMPARE(bySold.size(), 5);
        QCOMPARE(products.first().productName, QStringLiteral("0"));  // the input stays as it was
    }

    void dots_data() {
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<QList<int>>("dotted");
        // A dot marks a point that differs from the one before it: index 3 goes from 5 to 8 and
        // index 5 from 8 to 3.
        QTest::newRow("first never, changes only") << values({5, 5, 5, 8, 8, 3}) << QList<int>{3, 5};
        QTest::newRow("all equal") << values({0, 0, 0, 0}) << QList<int>{};
        QTest::newRow("single point") << values({9}) << QList<int>{};
        QList<double> day(24);
        for (int i = 0; i < 24; ++i) day[i] = i % 2;
        QList<int> every;
        for (int i = 1; i < 24; ++i) every.append(i);
        QTest::newRow("24 points keep dots") << day << every;
        // The added 0 follows a 1, so this point is a change as well; the dots disappear because
        // of the length alone.
        day.append(0);
        QTest::newRow("25 points draw none") << day << QList<int>{};
    }
    void dots() {
        QFETCH(QList<double>, points);
        QFETCH(QList<int>, dotted);
        QList<int> found;
        // Starts one before the list and ends one past it: an index outside must give no dot and
        // must not be read.
        for (int i = -1; i <= points.size(); ++i)
            if (chartDot(points, i)) found.append(i);
        QCOMPARE(found, dotted);
    }

    void axisLabels_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("labelled");
        QTest::newRow("a week: every day") << 7 << QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("12 points: every one") << 12 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        // One point more than 12 changes the step from 1 to 3, counted from index 0.
        QTest::newRow("13 points: every third") << 13 << QList<int>{0, 3, 6, 9, 12};
        QTest::newRow("yesterday's hours") << 24 << QList<int>{0, 3, 6, 9, 12, 15, 18, 21};
        QTest::newRow("empty") << 0 << QList<int>{};
    }
    void axisLabels() {
        QFETCH(int, count);
        QFETCH(QList<int>, labelled);
        QList<int> found;
        // Goes past both ends on purpose. With 13 points, index 15 is a multiple of three and
        // would get a label if only the step were checked and not the range.
        for (int i = -2; i < count + 3; ++i)
            if (showsAxisLabel(count, i)) found.append(i);
        QCOMPARE(found, labelled);
        QCOMPARE(labelStep(count), count > 12 ? 3 : 1);
    }

    void rowTexts() {
        // Pieces are whole, cut toward zero; a missing quantity reads 0.
        QCOMPARE(pieces(2.5), QStringLiteral("2 шт"));
        QCOMPARE(pieces(QStringLiteral("7.9")), QStringLiteral("7 шт"));
        QCOMPARE(pieces(QVariant()), QStringLiteral("0 шт"));
        // Places 1 to 3 are tinted, 4 and 5 neutral.
        QList<bool> tints;
        // The index counts from 0, so place 1 is index 0.
        for (int i = 0; i < 5; ++i) tints << rankTinted(i);
        QCOMPARE(tints, (QList<bool>{true, true, true, false, false}));
        // Zero profit is green; a loss red.
        QCOMPARE(profitColor(0), kGreen);
        QCOMPARE(profitColor(-0.01), kRed);
        // Last sale: goods with the time, services the day only; an unreadable text shows nothing.
        QCOMPARE(goodsSoldWhen(QStringLiteral("2026-03-05T09:07:00")), QStringLiteral("05.03 09:07"));
        // A blank instead of the T and six digits of fractions have to be read too.
        QCOMPARE(serviceSoldWhen(QStringLiteral("2026-03-05 09:07:00.123456")), QStringLiteral("05.03"));
        QCOMPARE(goodsSoldWhen(QStringLiteral("вчера")), QString());
        QCOMPARE(serviceSoldWhen(QVariant()), QString());
    }

    void margins_data() {
        QTest::addColumn<double>("margin");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal") << 33.333 << "33.3%";
        QTest::newRow("zero counts") << 0.0 << "0.0%";
        QTest::newRow("no cost recorded") << -1.0 << "—";
        QTest::newRow("sold below cost") << -12.5 << "—";
        // Comparisons with NaN are false, so a rule that looks only for margins below 0 would let
        // it through and print it.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "—";
    }
    void margins() {
        QFETCH(double, margin);
        QFETCH(QString, text);
        QCOMPARE(marginLine(margin), text);
    }

    void clientDates() {
        QCOMPARE(clientDateText(QDateTime(QDate(2026, 3, 5), QTime(9, 0))), QStringLiteral("05.03.2026"));
        // The first day of 2001 is the earliest date shown; one minute before it the text is
        // empty.
        QCOMPARE(clientDateText(QDateTime(QDate(2001, 1, 1), QTime(0, 0))), QStringLiteral("01.01.2001"));
        QCOMPARE(clientDateText(QDateTime(QDate(2000, 12, 31), QTime(23, 59))), QString());
        QCOMPARE(clientDateText(QDateTime()), QString());
    }

    void topButtons_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("clients");
        QTest::newRow("two, folded") << 2 << false << 2 << "Показать все" << "";
        QTest::newRow("two, all") << 2 << true << 2 << "Скрыть" << "";
        // With three clients nothing is hidden, so their button has no text. The products button
        // depends on the switch alone and keeps its text for any number of rows.
        QTest::newRow("three clients: no button") << 3 << false << 3 << "Показать все" << "";
        QTest::newRow("four, folded") << 4 << false << 3 << "Показать все" << "Показать всех (4)";
        QTest::newRow("four, all") << 4 << true << 4 << "Скрыть" << "Свернуть";
        QTest::newRow("ten, folded") << 10 << false << 3 << "Показать все" << "Показать всех (10)";
    }
    void topButtons() {
        QFETCH(int, n);
        QFETCH(bool, showAll);
        QFETCH(int, shown);
        QFETCH(QString, products);
        QFETCH(QString, clients);
        QCOMPARE(topShown(showAll, n), shown);
        QCOMPARE(topProductsButton(showAll), products);
        QCOMPARE(topClientsButton(showAll, n), clients);
    }

    void stockZones() {
        // Two critical, four low, one excess; a normal one is not counted.
        const QList<Product> list{stocked(0, 0), stocked(1, 10), stocked(5, 10), stocked(6, 10),
                                  stocked(9, 10), stocked(10, 10), stocked(60, 10), stocked(30, 10)};
        // None of these products sets a maximum stock, so the one excess has to follow from
        // quantity and minimum.
        const ZoneCounts c = zoneCounts(list);
        QCOMPARE(c.critical, 2);
        QCOMPARE(c.low, 4);
        QCOMPARE(c.excess, 1);
        const ZoneCounts none = zoneCounts({});
        QCOMPARE(none.critical + none.low + none.excess, 0);
        QCOMPARE(zoneLabel(StockZone::low), QStringLiteral("Обратить внимание"));
        QCOMPARE(zoneColor(StockZone::excess), 0xFF1E88E5u);
        QCOMPARE(soldLabel(DatePreset::month), QStringLiteral("Продано (месяц)"));
        QCOMPARE(soldLabel(DatePreset::custom), QStringLiteral("Продано (период)"));
    }

    void stockMore_data() {
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("length");
        QTest::addColumn<MoreAction>("action");
        QTest::addColumn<QString>("text");
        // The 10 is the fixed size of a step and the number in brackets is what is really left: 7
        // - 5 = 2.
        QTest::newRow("seven: two left") << 5 << 7 << MoreAction::More << "Ещё 10 (2 осталось)";
        QTest::newRow("seven shown") << 15 << 7 << MoreAction::Less << "Свернуть";
        QTest::newRow("23 at 15: eight left") << 15 << 23 << MoreAction::More << "Ещё 10 (8 осталось)";
        // With five shown out of five there is nothing more to open, and nothing was opened that
        // could be folded back.
        QTest::newRow("exactly five") << 5 << 5 << MoreAction::None << "";
        QTest::newRow("six") << 5 << 6 << MoreAction::More << "Ещё 10 (1 осталось)";
        QTest::newRow("empty") << 5 << 0 << MoreAction::None << "";
    }
    void stockMore() {
        QFETCH(int, visible);
        QFETCH(int, length);
        QFETCH(MoreAction, action);
        QFETCH(QString, text);
        const MoreButton b = stockMoreButton(visible, length);
        QCOMPARE(b.action, action);
        QCOMPARE(b.text, text);
    }

    void sortTaps() {
        // A tap on the chosen key flips it; another key keeps the direction.
        StockSort s;
        s = sortTap(s, StockSortField::quantity);
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QVERIFY((s == StockSort{StockSortField::quantity, false}));
        s = sortTap(s, StockSortField::stale);
        QVERIFY((s == StockSort{StockSortField::stale, false}));
        s = sortTap(s, StockSortField::stale);
        QVERIFY((s == StockSort{StockSortField::stale, true}));
        s = sortTap(s, StockSortField::velocity);
        QVERIFY((s == StockSort{StockSortField::velocity, true}));
    }

    void opsMarks() {
        // Receipts and expenses share the download mark; an unknown kind takes it too.
        const struct {
            const char* type;
            const char* icon;
            std::uint32_t color;
        } cases[] = {{"sale", "shopping_cart", 0xFF6C5CE7}, {"transfer", "swap_horiz", 0xFFE67E22},
                     {"audit", "checklist", 0xFFE17055},   {"write_off", "delete_sweep", 0xFFD63031},
                     {"income", "download", 0xFF00B894},   {"expense", "download", 0xFF00B894},
                     {"other", "download", 0xFF00B894}};
        for (const auto& c : cases) {
            const OpsMark m = opsMark(QString::fromLatin1(c.type));
            QCOMPARE(m.icon, QString::fromLatin1(c.icon));
            QCOMPARE(m.color, c.color);
        }
        // An audit shows its lines instead of an amount.
        QCOMPARE(opsAmountText(entry(QStringLiteral("audit")), som), QStringLiteral("3 поз."));
        // The entry has both an amount and three lines, so the type alone decides which of them is
        // shown.
        QCOMPARE(opsAmountText(entry(QStringLiteral("expense")), som), QStringLiteral("1500.00 с"));
    }

    void opsDetails_data() {
        QTest::addColumn<JournalEntry>("entry");
        QTest::addColumn<QStringList>("lines");
        JournalEntry sale = entry(QStringLiteral("sale"));
        sale.paymentMethod = QStringLiteral("transfer");
        sale.discountAmount = 100;
        sale.notes = QStringLiteral("у окна");
        QTest::newRow("sale with discount and comment")
            << sale << QStringList{"Сотрудник: Бакыт", "Оплата: Перевод", "Скидка: 100.00 с", "Товаров: 3 поз. (12 шт)",
                                   "Комментарий: у окна"};
        // A method without a wording of its own is shown as stored. Changing the entry here does
        // not touch the row above, which holds a copy.
        sale.paymentMethod = QStringLiteral("qr");
        sale.discountAmount = 0;
        sale.notes = QString();
        QTest::newRow("sale by another method, no discount, empty comment")
            << sale << QStringList{"Сотрудник: Бакыт", "Оплата: qr", "Товаров: 3 поз. (12 шт)"};
        JournalEntry income = entry(QStringLiteral("income"));
        QTest::newRow("receipt without supplier") << income << QStringList{"Сотрудник: Бакыт", "Товаров: 3 поз. (12 шт)"};
        income.supplier = QStringLiteral("ОсОО Нан");
        QTest::newRow("receipt with supplier")
            << income << QStringList{"Сотрудник: Бакыт", "Поставщик: ОсОО Нан", "Товаров: 3 поз. (12 шт)"};
        JournalEntry transfer = entry(QStringLiteral("transfer"));
        transfer.otherWarehouse = QStringLiteral("Второй");
        // The direction picks the label: the same other warehouse is the receiver of an outgoing
        // transfer and the sender of an incoming one.
        transfer.direction = QStringLiteral("outgoing");
        QTest::newRow("transfer out")
            << transfer << QStringList{"Сотрудник: Бакыт", "Склад-получатель: Второй", "Товаров: 3 поз. (12 шт)"};
        transfer.direction = QStringLiteral("incoming");
        QTest::newRow("transfer in")
            << transfer << QStringList{"Сотрудник: Бакыт", "Склад-отправитель: Второй", "Товаров: 3 поз. (12 шт)"};
        transfer.otherWarehouse.clear();
        QTest::newRow("transfer, other warehouse unknown")
            << transfer << QStringList{"Сотрудник: Бакыт", "Товаров: 3 поз. (12 шт)"};
        JournalEntry audit = entry(QStringLiteral("audit"));
        // The excess is left unset and still printed as 0. The three counts take the place of the
        // goods line.
        audit.matchCount = 1;
        audit.shortageCount = 2;
        QTest::newRow("audit: three counts, no lines")
            << audit << QStringList{"Сотрудник: Бакыт", "Совпадает: 1", "Излишек: 0", "Недостача: 2"};
        JournalEntry expense = entry(QStringLiteral("expense"));
        expense.itemsCount = 0;
        expense.totalQty = 0;
        expense.notes = QStringLiteral("такси");
        QTest::newRow("expense") << expense
                                 << QStringList{"Сотрудник: Бакыт", "Товаров: 0 поз. (0 шт)", "Комментарий: такси"};
    }
    void opsDetails() {
        QFETCH(JournalEntry, entry);
        QFETCH(QStringList, lines);
        // The namespace has to be written out because inside this class the plain name finds the
        // test slot. In the same way the fetched variable hides the entry helper.
        QCOMPARE(linesOf(dashboard::opsDetails(entry, som)), lines);
    }

    void reportLocation_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("location");
        QTest::newRow("plain id") << "0b7c2e1a-55f0-4c7e-9a43-2a9d3c1f7e10" << "sale"
                                  << "/reports?id=0b7c2e1a-55f0-4c7e-9a43-2a9d3c1f7e10&type=sale";
        // Left as they are, the ampersand would start another parameter and the hash would cut off
        // the rest as a fragment, so the type would be read wrongly.
        QTest::newRow("delimiters") << "a&type=audit#x" << "write_off" << "/reports?id=a%26type%3Daudit%23x&type=write_off";
        // The plus is encoded because query readers often take a bare one for a blank. The
        // Cyrillic letter becomes its two UTF-8 bytes, D1 and 8F.
        QTest::newRow("plus, blank, percent, Cyrillic") << "1+1 %41/я" << "income"
                                                        << "/reports?id=1%2B1%20%2541%2F%D1%8F&type=income";
    }
    void reportLocation() {
        QFETCH(QString, id);
        QFETCH(QString, type);
        QFETCH(QString, location);
        const QString built = opsReportLocation(id, type);
        QCOMPARE(built, location);
        // The router reads back exactly what was put in.
        const routing::RouteLocation parsed = routing::RouteLocation::parse(built);
        QCOMPARE(parsed.path, QStringLiteral("/reports"));
        QCOMPARE(parsed.queryValue(QStringLiteral("id")), std::optional<QString>(id));
        QCOMPARE(parsed.queryValue(QStringLiteral("type")), std::optional<QString>(type));
        // An ampersand that slipped through from the id would add a third parameter.
        QCOMPARE(parsed.query.size(), 2);
    }
};

// Starts only a core application: the rules return texts, numbers and colour values, so no window
// system is needed.
QTEST_GUILESS_MAIN(TestDashboardRules)
#include "tst_dashboard_rules.moc"
