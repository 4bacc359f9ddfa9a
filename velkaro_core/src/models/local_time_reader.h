#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace velkaro::json {

// Reads many times as parseDateTime does, each local date's offset asked of the C library once
// rather than for every time (it checks the zone file at every ask). A time of a date within a day of
// a clock change is read as parseDateTime reads it; any other local time carries its offset instead
// of the local zone: the same moment, date and time. One reader serves one read, so a zone changed
// meanwhile is seen by the next.
class LocalTimeReader {
public:
    QDateTime parse(const QString& text);
    // Whether the clock may change within a day of the date's times (its offset then differs from
    // a neighbouring day's at noon, or cannot be read).
    bool nearClockChange(QDate date) { return !offsetOf(date).has_value(); }

private:
    // A date's offset in seconds; none when it cannot stand for every time of that date.
    std::optional<int> offsetOf(QDate date);
    std::optional<int> noonOffset(QDate date);
    QHash<QDate, std::optional<int>> m_offsets, m_noons;
};

}  // namespace velkaro::json
