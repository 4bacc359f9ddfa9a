// Picking, presets and texts of the compact date range dialog; days are calendar days, so a
// daylight-saving change never moves one.

#include "widgets/compact_date_range_dialog.h"

#include <QTest>
#include <QTimeZone>

using namespace velkaro;

namespace {

// Expected dates below are counted from this moment: 21 March, its tomorrow, is the last
// selectable day.
const QDateTime kNow(QDate(2026, 3, 20), QTime(15, 30));

// The clock is set before open(), so the opening already works with the pinned day. The lambda
// keeps its own copy of now; a later change in the caller does not reach the controller.
void openAt(CompactDateRangeController& c, QDate start, QDate end, const QDateTime& now) {
    c.setClock([now] { return now; });
    c.open(start, end);
}

}  // namespace

class TestDateRange : public QObject {
    Q_OBJECT
private slots:
    void texts() {
        CompactDateRangeController c;
        openAt(c, QDate(2026, 3, 1), QDate(2026, 3, 11), kNow);
        QCOMPARE(c.startText(), QStringLiteral("01.03.2026"));
        QCOMPARE(c.endText(), QStringLiteral("11.03.2026"));
        // The whole list is compared, so the order of the labels counts as well as their wording.
        QCOMPARE(c.presets(), (QStringList{"3 дня", "7 дней", "30 дней", "Этот месяц"}));
        QCOMPARE(c.shownMonthTitle(), QStringLiteral("Март 2026"));
    }

    // Each row: picks in order (day of March 2026) from an opened 1–10 March, then the result.
    void picks_data() {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("choosingEnd");
        // 5 is not after the old end, so only the start moves; choosingEnd turns true and the next
        // pick goes to the end.
        QTest::newRow("start inside the range keeps the end")
            << QList<int>{5} << QDate(2026, 3, 5) << QDate(2026, 3, 10) << true;
        // 15 lies past the old end, 10. The end is pulled along to 15, so the range is never
        // inverted.
        QTest::newRow("start after the end moves the end too")
            << QList<int>{15} << QDate(2026, 3, 15) << QDate(2026, 3, 15) << true;
        // 5 makes the range 5–10 and passes the choice to the end; 2 would then invert it, so the
        // end becomes 5 and the start stays.
        QTest::newRow("end before the start clamps to the start")
            << QList<int>{5, 2} << QDate(2026, 3, 5) << QDate(2026, 3, 5) << true;
        QTest::newRow("start then end")
            << QList<int>{3, 12} << QDate(2026, 3, 3) << QDate(2026, 3, 12) << true;
        QTest::newRow("tomorrow is selectable")
            << QList<int>{21} << QDate(2026, 3, 21) << QDate(2026, 3, 21) << true;
        // A refused pick changes nothing: the range stays 1–10 and the choice stays on the start.
        QTest::newRow("after tomorrow is refused")
            << QList<int>{22} << QDate(2026, 3, 1) << QDate(2026, 3, 10) << false;
    }
    void picks() {
        QFETCH(QList<int>, days);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, choosingEnd);
        CompactDateRangeController c;
        openAt(c, QDate(2026, 3, 1), QDate(2026, 3, 10), kNow);
        for (int day : days) c.pickDay(2026, 3, day);
        QCOMPARE(c.start(), start);
        QCOMPARE(c.end(), end);
        QCOMPARE(c.choosingEnd(), choosingEnd);
        // The highlighted day belongs to the side being chosen, so it moves to the end as soon as
        // a start is accepted.
        QCOMPARE(c.highlighted(), choosingEnd ? end : start);
    }

    void presets_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDate>("start");
        // Today counts as one of the days: 18, 19 and 20 March.
        QTest::newRow("3 days") << kNow << int(CompactDateRangeController::ThreeDays) << QDate(2026, 3, 18);
        QTest::newRow("7 days") << kNow << int(CompactDateRangeController::SevenDays) << QDate(2026, 3, 14);
        QTest::newRow("30 days: today and the 29 before")
            << kNow << int(CompactDateRangeController::ThirtyDays) << QDate(2026, 2, 19);
        QTest::newRow("this month") << kNow << int(CompactDateRangeController::ThisMonth)
                                    << QDate(2026, 3, 1);
        QTest::newRow("this month on its first day")
            << QDateTime(QDate(2026, 4, 1), QTime(0, 5)) << int(CompactDateRangeController::ThisMonth)
            << QDate(2026, 4, 1);
        // The night the clocks go forward is 23 hours long: 2 × 24 h back from the next midnight
        // would land on the wrong evening.
        const QTimeZone berlin("Europe/Berlin");
        QTest::newRow("3 days across spring DST")
            << QDateTime(QDate(2024, 4, 1), QTime(0, 30), berlin)
            << int(CompactDateRangeController::ThreeDays) << QDate(2024, 3, 30);
        // 27 October 2024 has 25 hours in Berlin. Going back 6 × 24 h from 23:30 on the 28th would
        // give 00:30 on the 23rd, one day short of the expected 22nd.
        QTest::newRow("7 days across autumn DST")
            << QDateTime(QDate(2024, 10, 28), QTime(23, 30), berlin)
            << int(CompactDateRangeController::SevenDays) << QDate(2024, 10, 22);
    }
    void presets() {
        QFETCH(QDateTime, now);
        QFETCH(int, preset);
        QFETCH(QDate, start);
        CompactDateRangeController c;
        // The opened range lies outside every expected result, so a preset that failed to set
        // either end would show.
        openAt(c, QDate(2025, 1, 1), QDate(2025, 1, 2), now);
        c.setChoosingEnd(true);
        c.applyPreset(preset);
        QCOMPARE(c.start(), start);
        QCOMPARE(c.end(), now.date());
        QVERIFY(c.choosingEnd());  // a preset leaves the choice of end alone
        QCOMPARE(c.lastDate(), now.date().addDays(1));
    }

    // A dialog opened before midnight and used after it works with the new day.
    void todayIsTakenWhenUsedNotOnlyWhenOpened() {
        // openAt() is not used here because it copies the time. This clock captures now by
        // reference, so the assignment below moves the controller's day while the dialog stays
        // open.
        QDateTime now(QDate(2026, 3, 31), QTime(23, 55));
        CompactDateRangeController c;
        c.setClock([&now] { return now; });
        c.open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        now = QDateTime(QDate(2026, 4, 1), QTime(0, 5));
        c.applyPreset(CompactDateRangeController::ThisMonth);
        QCOMPARE(c.start(), QDate(2026, 4, 1));
        QCOMPARE(c.end(), QDate(2026, 4, 1));
        QCOMPARE(c.lastDate(), QDate(2026, 4, 2));
        // The new tomorrow is selectable too.
        c.setChoosingEnd(true);
        // On the day of opening the limit was 1 April, so this pick passes only if the limit is
        // worked out again from the clock.
        c.pickDay(2026, 4, 2);
        QCOMPARE(c.end(), QDate(2026, 4, 2));
    }

    // The calendar begins on 1 January 2020. The highlight and the shown month are moved to that
    // edge, while the stored range keeps its 2018 dates.
    void rangeOutsideTheCalendarOpensOnItsEdge() {
        CompactDateRangeController c;
        openAt(c, QDate(2018, 5, 1), QDate(2018, 5, 3), kNow);
        QCOMPARE(c.start(), QDate(2018, 5, 1));  // kept until the user picks
        QCOMPARE(c.highlighted(), QDate(2020, 1, 1));
        QCOMPARE(c.shownYear(), 2020);
        QCOMPARE(c.shownMonth(), 1);
        QVERIFY(!c.canShowPrevious());
        // One day before the calendar's first day, so the pick is refused and the old start
        // survives.
        c.pickDay(2019, 12, 31);
        QCOMPARE(c.start(), QDate(2018, 5, 1));
    }

    void monthNavigationStopsAtTheSelectableDays() {
        CompactDateRangeController c;
        openAt(c, QDate(2026, 3, 1), QDate(2026, 3, 10), kNow);
        // Tomorrow, 21 March, is still in the shown month, so no later month has a day to select.
        QVERIFY(!c.canShowNext());
        c.showPreviousMonth();
        QCOMPARE(c.shownMonth(), 2);
        QVERIFY(c.canShowNext());
        // The shown month follows the end once the end is being chosen.
        c.setChoosingEnd(true);
        // The end is 10 March, so the view returns from February without a call to show the next
        // month.
        QCOMPARE(c.shownMonth(), 3);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestDateRange)
#include "tst_date_range.moc"
