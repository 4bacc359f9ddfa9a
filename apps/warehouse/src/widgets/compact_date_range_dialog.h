#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>

namespace velkaro {

// The state of the compact date range dialog: a start and an end day, which end the next
// calendar pick sets, the presets and the month the calendar shows. Days are calendar days, so a
// daylight-saving change never shifts one.
class CompactDateRangeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate start READ start NOTIFY rangeChanged)
    Q_PROPERTY(QDate end READ end NOTIFY rangeChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY rangeChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY rangeChanged)
    Q_PROPERTY(bool choosingEnd READ choosingEnd WRITE setChoosingEnd NOTIFY choosingEndChanged)
    Q_PROPERTY(QStringList presets READ presets CONSTANT)
    Q_PROPERTY(QDate firstDate READ firstDate NOTIFY builtChanged)
    Q_PROPERTY(QDate lastDate READ lastDate NOTIFY builtChanged)
    // The calendar's highlighted day and the month it shows (month 1..12).
    Q_PROPERTY(QDate highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(int shownYear READ shownYear NOTIFY shownMonthChanged)
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY shownMonthChanged)
    Q_PROPERTY(QString shownMonthTitle READ shownMonthTitle NOTIFY shownMonthChanged)
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY shownMonthChanged)
    Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY shownMonthChanged)
public:
    enum Preset { ThreeDays, SevenDays, ThirtyDays, ThisMonth };
    Q_ENUM(Preset)

    explicit CompactDateRangeController(QObject* parent = nullptr);

    // Opens with a range; now is the clock's when the dialog is built.
    Q_INVOKABLE void open(QDate start, QDate end);
    // Where "now" comes from: when the dialog opens, and again when a preset is applied or a day is
    // picked, so a dialog left open over midnight works with the new day. Tests set their own.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    QString startText() const { return formatDate(m_start); }
    QString endText() const { return formatDate(m_end); }
    bool choosingEnd() const { return m_choosingEnd; }
    void setChoosingEnd(bool choosingEnd);
    QStringList presets() const;
    QDate firstDate() const { return QDate(2020, 1, 1); }
    QDate lastDate() const { return m_today.addDays(1); }
    QDate highlighted() const;
    int shownYear() const { return m_shown.year(); }
    int shownMonth() const { return m_shown.month(); }
    QString shownMonthTitle() const;
    bool canShowPrevious() const;
    bool canShowNext() const;

    Q_INVOKABLE void applyPreset(int preset);
    // month is 1..12.
    Q_INVOKABLE void pickDay(int year, int month, int day);
    void pickDay(QDate day);
    Q_INVOKABLE bool isSelectable(int year, int month, int day) const;
    Q_INVOKABLE bool isHighlighted(int year, int month, int day) const;
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();

    // day.month.year with two-digit day and month: 11.03.2026.
    static QString formatDate(QDate date);

signals:
    void rangeChanged();
    void choosingEndChanged();
    void builtChanged();
    void highlightedChanged();
    void shownMonthChanged();

private:
    void setRange(QDate start, QDate end);
    // Takes today from the clock; the last selectable day follows it.
    void refreshToday();
    void showMonthOf(QDate day);

    QDate m_start;
    QDate m_end;
    bool m_choosingEnd = false;
    QDate m_today;
    QDate m_shown;  // first day of the shown month
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

}  // namespace velkaro
