#pragma once

// The dashboard's display rules, kept out of the views so they can be checked on their own: the
// layout by window width, the key-figure cards' change badge, value and breakdowns, and the revenue
// chart's dots and axis labels.

#include "data/dashboard_records.h"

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

}  // namespace velkaro::dashboard
