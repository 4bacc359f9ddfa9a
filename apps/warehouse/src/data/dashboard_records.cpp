/*
 * Turns a chosen preset into calendar days, those days into the text bounds that SQL statements
 * bind, and raw figures into captions, percentages and maps. The usual path is presetPeriod, then
 * periodBounds, with previousPeriod feeding the same step for the comparison. Nothing here keeps
 * state or reads the clock; the caller passes in today.
 */
#include "data/dashboard_records.h"

#include <cmath>
#include <limits>

namespace velkaro {

namespace {

// Year first and zero-padded, so comparing the texts as strings orders them as dates.
QString dayText(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

QString PeriodBounds::clause(const QString& column) const {
    // The column name goes into the SQL text as given; only the two bounds are bound, start first.
    return column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
}

// Calendar days, never 24-hour steps: a day of 23 or 25 hours still moves by one day.
DatePeriod presetPeriod(DatePreset preset, QDate today, const DatePeriod& custom) {
    switch (preset) {
        case DatePreset::today:
            return {today, today};
        case DatePreset::yesterday:
            return {today.addDays(-1), today.addDays(-1)};
        case DatePreset::week:
            // Six days back plus today makes seven: on 13 March the week starts on 7 March.
            return {today.addDays(-6), today};
        case DatePreset::month:
            return {QDate(today.year(), today.month(), 1), today};
        case DatePreset::custom:
            break;
    }
    return custom;
}

DatePeriod previousPeriod(const DatePeriod& period) {
    // For 1 to 13 March 2026, days() is 13, giving 16 to 28 February.
    return {period.start.addDays(-period.days()), period.start.addDays(-1)};
}

QString compareLabel(DatePreset preset) {
    switch (preset) {
        case DatePreset::today:
            return QStringLiteral("vs вчера");
        case DatePreset::yesterday:
            return QStringLiteral("vs позавчера");
        case DatePreset::week:
            return QStringLiteral("vs прошл. неделя");
        case DatePreset::month:
            return QStringLiteral("vs прошл. месяц");
        case DatePreset::custom:
            break;
    }
    return QStringLiteral("vs пред. период");
}

PeriodBounds periodBounds(const DatePeriod& period) {
    // 5 March alone becomes "2026-03-05" and "2026-03-06", so the last day is covered to its end.
    return {dayText(period.start), dayText(period.end.addDays(1))};
}

QString formatDate(const QDateTime& value) {
    return value.toString(QStringLiteral("dd.MM.yyyy"));
}

QString formatDateTime(const QDateTime& value) {
    return value.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

}  // namespace velkaro

namespace velkaro {

QVariantMap OperationsSummary::toMap() const {
    return {{QStringLiteral("salesCount"), salesCount},       {QStringLiteral("salesTotal"), salesTotal},
            {QStringLiteral("arrivalsCount"), arrivalsCount}, {QStringLiteral("arrivalsTotal"), arrivalsTotal},
            {QStringLiteral("transfersCount"), transfersCount}, {QStringLiteral("auditsCount"), auditsCount},
            {QStringLiteral("writeOffsCount"), writeOffsCount}, {QStringLiteral("writeOffsTotal"), writeOffsTotal},
            {QStringLiteral("expensesCount"), expensesCount}, {QStringLiteral("expensesTotal"), expensesTotal}};
}

double changePercent(double current, double previous) {
    // Dividing by the absolute value keeps the sign as the direction: -50 to 50 gives +200, not
    // -200.
    if (previous != 0) return (current - previous) / std::abs(previous) * 100.0;
    if (current > 0) return std::numeric_limits<double>::infinity();
    if (current < 0) return -std::numeric_limits<double>::infinity();
    return 0;
}

}  // namespace velkaro
