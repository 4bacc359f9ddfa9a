/*
 * Keeps a date range and the calendar month on view in step while the user picks days or presets.
 * Changes to the range pass through setRange(), which moves the highlight and the shown month when
 * the end being chosen changes. The selectable days run to the day after m_today, so actions that
 * depend on today refresh it first.
 */
#include "widgets/compact_date_range_dialog.h"

#include <QLocale>

namespace velkaro {

CompactDateRangeController::CompactDateRangeController(QObject* parent) : QObject(parent) {
    const QDate today = QDate::currentDate();
    // m_clock already has its default here. A clock set later counts from the next open(), preset
    // or pick.
    open(today, today);
}

void CompactDateRangeController::refreshToday() {
    const QDate today = m_clock().date();
    if (!today.isValid() || today == m_today) return;
    m_today = today;
    emit builtChanged();
}

// m_today comes first, as both the fallback for an invalid date and the limit used by
// highlighted(). The signals are sent even if setRange() saw no move, because a new today can
// shift the limit.
void CompactDateRangeController::open(QDate start, QDate end) {
    m_today = m_clock().date();
    m_choosingEnd = false;
    setRange(start.isValid() ? start : m_today, end.isValid() ? end : m_today);
    emit builtChanged();
    emit choosingEndChanged();
    emit highlightedChanged();
    showMonthOf(highlighted());
}

void CompactDateRangeController::setRange(QDate start, QDate end) {
    // Compared before the fields are overwritten; afterwards no move could be seen.
    const bool highlightMoves = (m_choosingEnd ? m_end != end : m_start != start);
    m_start = start;
    m_end = end;
    emit rangeChanged();
    if (highlightMoves) {
        emit highlightedChanged();
        showMonthOf(highlighted());
    }
}

void CompactDateRangeController::setChoosingEnd(bool choosingEnd) {
    if (m_choosingEnd == choosingEnd) return;
    m_choosingEnd = choosingEnd;
    emit choosingEndChanged();
    emit highlightedChanged();
    showMonthOf(highlighted());
}

// Listed in the order of the Preset enum, so a name's index is the value applyPreset() takes.
QStringList CompactDateRangeController::presets() const {
    return {QStringLiteral("3 дня"), QStringLiteral("7 дней"), QStringLiteral("30 дней"),
            QStringLiteral("Этот месяц")};
}

QDate CompactDateRangeController::highlighted() const {
    // A range outside the selectable days still opens the calendar on a day it can show.
    const QDate day = m_choosingEnd ? m_end : m_start;
    // With today 11.03.2026 the last day is 12.03.2026, so an end of 20.03.2026 is highlighted as
    // the 12th; the range itself keeps the 20th.
    return qBound(firstDate(), day, lastDate());
}

// Presets count today as one of their days: on 11.03.2026 three days are 09.03 to 11.03 and thirty
// start on 10.02. An unknown number leaves the range alone.
void CompactDateRangeController::applyPreset(int preset) {
    refreshToday();
    switch (preset) {
        case ThreeDays:
            return setRange(m_today.addDays(-2), m_today);
        case SevenDays:
            return setRange(m_today.addDays(-6), m_today);
        case ThirtyDays:
            return setRange(m_today.addDays(-29), m_today);
        case ThisMonth:
            return setRange(QDate(m_today.year(), m_today.month(), 1), m_today);
        default:
            return;
    }
}

void CompactDateRangeController::pickDay(int year, int month, int day) {
    pickDay(QDate(year, month, day));
}

// Keeps an ordered range ordered. With 10 to 12 and the start being chosen, picking 15 gives 15 to
// 15 and switches to the end; picking 13 next leaves 15 to 15, since an end before the start
// becomes the start.
void CompactDateRangeController::pickDay(QDate day) {
    refreshToday();
    if (!day.isValid() || day < firstDate() || day > lastDate()) return;
    if (m_choosingEnd) {
        setRange(m_start, day < m_start ? m_start : day);
        return;
    }
    setRange(day, day > m_end ? day : m_end);
    setChoosingEnd(true);
}

bool CompactDateRangeController::isSelectable(int year, int month, int day) const {
    const QDate date(year, month, day);
    return date.isValid() && date >= firstDate() && date <= lastDate();
}

bool CompactDateRangeController::isHighlighted(int year, int month, int day) const {
    return QDate(year, month, day) == highlighted();
}

// m_shown is the first of a month on every path, which the comparisons in canShowPrevious() and
// canShowNext() rely on.
void CompactDateRangeController::showMonthOf(QDate day) {
    const QDate first(day.year(), day.month(), 1);
    if (first == m_shown) return;
    m_shown = first;
    emit shownMonthChanged();
}

QString CompactDateRangeController::shownMonthTitle() const {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // The standalone form is the nominative, right for a title without a day; Russian month names
    // are lower case, hence the capital: Март 2026.
    QString month = russian.standaloneMonthName(m_shown.month(), QLocale::LongFormat);
    if (!month.isEmpty()) month[0] = month[0].toUpper();
    return month + QLatin1Char(' ') + QString::number(m_shown.year());
}

bool CompactDateRangeController::canShowPrevious() const {
    return m_shown > firstDate();
}

// On 31.03 the last selectable day is 01.04, so April can be shown; on 30.03 it cannot.
bool CompactDateRangeController::canShowNext() const {
    return m_shown.addMonths(1) <= lastDate();
}

void CompactDateRangeController::showPreviousMonth() {
    if (canShowPrevious()) showMonthOf(m_shown.addMonths(-1));
}

void CompactDateRangeController::showNextMonth() {
    if (canShowNext()) showMonthOf(m_shown.addMonths(1));
}

QString CompactDateRangeController::formatDate(QDate date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

}  // namespace velkaro
