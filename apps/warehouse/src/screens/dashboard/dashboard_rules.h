#pragma once

// The dashboard's display rules, kept out of the views so they can be checked on their own: the
// layout by window width, the key-figure cards' change badge, value and breakdowns, and the revenue
// chart's dots and axis labels.

#include "data/dashboard_records.h"
#include "data/journal_entry.h"
#include "models/product.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace velkaro::dashboard {

// Colours with a meaning on the dashboard (ARGB).
inline constexpr std::uint32_t kGreen = 0xFF10B981;
inline constexpr std::uint32_t kRed = 0xFFEF4444;
inline constexpr std::uint32_t kAmber = 0xFFF59E0B;
inline constexpr std::uint32_t kBlue = 0xFF3B82F6;

// ---- layout ----

enum class LayoutKind { Narrow, Medium, Wide };

struct Layout {
    LayoutKind kind = LayoutKind::Narrow;
    int margin = 12;
    int kpiPerRow = 2;
    int quickActionColumns = 2;  // four buttons: one row of four, or two rows of two
    bool largeQuickActions = false;
    bool sideBySide = false;     // paired cards (goods/services, chart/top, operations/clients) in one row
    bool halfWidthAlerts = false;
    int bottomSpace = 100;       // empty space closing the column
};

// 1100 and wider: wide; from 600: medium; below: narrow.
Layout layoutFor(double width);

// Width of one of `perRow` items sharing `available` with gaps of `gap`.
double itemWidth(double available, int perRow, double gap);

// ---- key-figure cards ----

// Expenses and losses: a rise is bad news.
bool isCostLike(const QString& label);

enum class Tone { Good, Bad, Neutral, Middling };

struct ChangeBadge {
    Tone tone = Tone::Neutral;
    QString text;
};

// The change against the previous period: "+12.3% vs вчера". The loss card's change is that of the signed profit, so it
// reads like a profit card: a shrinking loss is good news, a fall into loss bad news.
ChangeBadge changeBadge(const QString& label, double changePercent, const QString& compareLabel);

// A money value through `money`; a count as a whole number in plain digits.
QString kpiValueText(double value, bool isMoney, const std::function<QString(double)>& money);

enum class BreakdownKind { Expenses, Profit, Sales, AvgCheck, Audit, None };
BreakdownKind breakdownKindFor(const QString& label);

struct ExpensePart {
    QString label;
    double amount = 0;
    std::uint32_t color = 0;
    int weight = 1;  // share of the bar
};

// The parts above zero, in order. Goods receipts appear only when they count as expenses, so the parts
// add up to the card's value.
QList<ExpensePart> expenseParts(const KpiBreakdown& b, bool arrivalAsExpense);

// round(amount / total * 100) held to 1..100, so a tiny part keeps a visible segment.
QList<int> barWeights(const QList<double>& amounts);

// The index of the median in n amounts sorted largest first; none for two or fewer.
std::optional<int> medianIndex(int n);

// Margin above 30 % is good (green), otherwise middling (amber).
Tone marginTone(double marginPercent);
QString marginText(double marginPercent);

// A copy sorted by profit (or by quantity), largest first, at most `limit`.
QList<TopProduct> topByProfit(QList<TopProduct> products, int limit = 5);
QList<TopProduct> topBySold(QList<TopProduct> products, int limit = 5);

// ---- revenue chart ----

inline constexpr int kMaxDottedPoints = 24;

// Whether point i shows a dot: only on charts of at most 24 points, where its value differs from the
// previous point's.
bool chartDot(const QList<double>& values, int i);
// Every third axis label on charts of more than 12 points, else every label.
int labelStep(int count);
bool showsAxisLabel(int count, int i);

// ---- goods and services, top lists ----

inline constexpr std::uint32_t kGoodsGreen = 0xFF00B894;
inline constexpr std::uint32_t kServicesPurple = 0xFF6C5CE7;

// A quantity as a whole number of pieces, the fraction cut off: 2.5 reads "2 шт"; missing reads "0 шт".
QString pieces(const QVariant& qty);
// The first three places carry the card's colour; later places are neutral.
bool rankTinted(int index);
// The goods profit line: green from zero up, red (minus sign kept) below.
std::uint32_t profitColor(double profit);
// When a goods line last sold, as stored: "dd.MM HH:mm"; a services line: "dd.MM". Empty when it
// does not parse.
QString goodsSoldWhen(const QVariant& lastSoldAt);
QString serviceSoldWhen(const QVariant& lastSoldAt);
// The "Маржа" line: one decimal and "%", or "—" below zero (no cost recorded, or sold below cost).
QString marginLine(double marginPercent);
// A client's last purchase, dd.MM.yyyy, only after the year 2000 (older means none recorded).
QString clientDateText(const QDateTime& lastPurchaseAt);

// How many of n rows a top list shows.
int topShown(bool showAll, int n);
// The top products' button, there whenever the list is not empty.
QString topProductsButton(bool showAll);
// The top clients' button: only above three clients; empty means none.
QString topClientsButton(bool showAll, int n);

// ---- stock alerts ----

inline constexpr int kStockFirstRows = 5;
inline constexpr int kStockStep = 10;

struct ZoneCounts {
    int critical = 0;
    int low = 0;
    int excess = 0;
};
ZoneCounts zoneCounts(const QList<Product>& products);
std::uint32_t zoneColor(StockZone zone);
QString zoneLabel(StockZone zone);

// "Продано (месяц)": the period word of the chosen preset, in lower case.
QString periodWord(DatePreset preset);
QString soldLabel(DatePreset preset);

enum class MoreAction { None, More, Less };
struct MoreButton {
    MoreAction action = MoreAction::None;
    QString text;
};
// Under the rows: "Ещё 10 (n осталось)" while rows remain hidden, "Свернуть" once all of a list of
// more than five show, else nothing.
MoreButton listMoreButton(int visible, int length);
MoreButton stockMoreButton(int visible, int length);

struct StockSort {
    StockSortField field = StockSortField::quantity;
    bool ascending = true;
    friend bool operator==(const StockSort&, const StockSort&) = default;
};
// A tap on the chosen key flips its direction; on another key it chooses that key, direction kept.
StockSort sortTap(StockSort current, StockSortField tapped);

// ---- recent operations ----

inline constexpr int kOpsFirstRows = 5;
inline constexpr int kOpsStep = 10;

// The icon (by its name in the dashboard's set) and colour that tell an operation's kind at a glance;
// its amount is drawn in the same colour.
struct OpsMark {
    QString icon;
    std::uint32_t color = 0;
};
OpsMark opsMark(const QString& type);

// The figure at a row's right: an audit's number of lines ("3 поз."), any other kind's amount.
QString opsAmountText(const JournalEntry& entry, const std::function<QString(double)>& money);

// One "label: value" line of an opened row.
struct InfoLine {
    QString label;
    QString value;
    friend bool operator==(const InfoLine&, const InfoLine&) = default;
};
// An opened operation's lines: the employee; the sale's payment and discount, the receipt's supplier,
// the transfer's other warehouse; an audit's three counts or every other kind's lines and pieces; the
// comment.
QList<InfoLine> opsDetails(const JournalEntry& entry, const std::function<QString(double)>& money);

// Where the second tap on an opened operation leads: the journal on the reports screen, opened on it.
// The values are percent-encoded, '+' included (the router reads a bare '+' as a blank).
QString opsReportLocation(const QString& id, const QString& type);

}  // namespace velkaro::dashboard
