// What records write: the queue's JSON gives the very bytes Qt's writer gives for the same row,
// whatever the row holds (the flush and the backend read them back); a time is written as the local
// tables keep it.

#include "models/local_time_reader.h"
#include "models/record_json.h"

#include <QJsonDocument>
#include <QtTest>

#include <limits>

using namespace velkaro;

class TestRecordWriting : public QObject {
    Q_OBJECT

private slots:
    // The rows hold input only. The expected bytes come from Qt in sameBytesAsQt, so a new kind of
    // value needs just a row here.
    void sameBytesAsQt_data() {
        QTest::addColumn<QVariantMap>("row");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("empty") << QVariantMap{};
        QTest::newRow("a sale line") << QVariantMap{{"id", "line-1"},
                                                    {"quantity", 2},
                                                    {"selling_price", 100.0},
                                                    {"cost_price", 60.5},
                                                    {"product_name", "Молоко 3,2 % «Домик»"},
                                                    {"executor_id", QVariant()},
                                                    {"is_active", true},
                                                    {"created_at", "2025-03-01T14:05:09.123456"}};
        // Whole doubles stand on both sides of 100000 and of 9007199254740992, which is 2 to the
        // power 53, the point past which a double cannot hold every whole number. Negative zero,
        // small and large exponents and a uint too big for int are here as well.
        QTest::newRow("numbers") << QVariantMap{{"a", 0.1},       {"b", -0.0},          {"c", 1e21},
                                                {"d", 1e-7},      {"e", 3.0},           {"f", qint64(1) << 60},
                                                {"g", uint(4000000000u)}, {"h", -12},   {"i", 123456789.125},
                                                {"j", 99999.0},   {"k", 100000.0},      {"l", -100000.0},
                                                {"m", 1234567.0}, {"n", -0.5},          {"o", 0.0},
                                                {"p", 9007199254740991.0}, {"q", 9007199254740992.0},
                                                {"r", -9007199254740994.0}, {"s", 1e16}};
        // JSON has no number for these, and Qt writes null for them, so compactJson must do the
        // same.
        QTest::newRow("not finite") << QVariantMap{{"nan", std::numeric_limits<double>::quiet_NaN()},
                                                   {"inf", inf},
                                                   {"minus", -inf}};
        // JSON requires quotes, backslashes and characters below 0x20 to be escaped, but not 0x7f,
        // and the emoji takes two UTF-16 units.
        QTest::newRow("escapes") << QVariantMap{{"q", "say \"hi\"\\ now"},
                                                {"c", QString::fromUtf8("tab\there\nline\r\b\f\x01\x1f\x7f")},
                                                {"emoji", QString::fromUtf8("чек 🧾")},
                                                {"empty", QString()}};
        // Half of a surrogate pair has no valid UTF-8 form, so the output depends on what the
        // writer puts in its place.
        QTest::newRow("lone surrogate") << QVariantMap{{"bad", QString(QChar(0xd800)) + QStringLiteral("x")}};
        QTest::newRow("nested") << QVariantMap{
            {"items", QVariantList{QVariantMap{{"id", "a"}, {"qty", 1.5}}, QVariantMap{}, QVariant(), "x"}},
            {"tags", QStringList{"a", "б"}},
            {"meta", QVariantMap{{"deep", QVariantMap{{"k", false}}}}}};
        // The order of keys is part of the bytes, so keys outside ASCII must land where
        // QJsonObject puts them.
        QTest::newRow("non-ASCII key") << QVariantMap{{"b", 1}, {"ключ", 2}, {"a", 3}, {"é", 4}};
        // These types have no direct JSON form or range, so the conversion done by fromVariantMap
        // has to be matched: 2 to the power 63, for one, is one more than qint64 can hold.
        QTest::newRow("other kinds") << QVariantMap{{"when", QDateTime(QDate(2025, 3, 1), QTime(14, 5))},
                                                    {"f", 1.25f},
                                                    {"u", quint64(1) << 63},
                                                    {"bytes", QByteArray("raw")},
                                                    {"json", QJsonObject{{"x", 1}}}};
    }
    void sameBytesAsQt() {
        QFETCH(QVariantMap, row);
        QCOMPARE(json::compactJson(row), QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact));
    }

    // The UTC row is the same moment as the local one and must give the same text, because times
    // are converted to local before writing.
    void timesAsTheLocalTablesKeepThem_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        const QDateTime local(QDate(2025, 3, 1), QTime(14, 5, 9, 123));
        QTest::newRow("local") << local << "2025-03-01T14:05:09.123000";
        QTest::newRow("from UTC") << local.toUTC() << "2025-03-01T14:05:09.123000";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 12, 31), QTime(0, 0)) << "2024-12-31T00:00:00.000000";
        // The year is padded to four digits, and 1 ms is written as .001000.
        QTest::newRow("early year") << QDateTime(QDate(987, 6, 5), QTime(4, 3, 2, 1)) << "0987-06-05T04:03:02.001000";
    }
    void timesAsTheLocalTablesKeepThem() {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(json::formatDateTime(time), text);
        // Parsing gives local time, so the UTC row is converted before the compare.
        QCOMPARE(json::parseDateTime(text), time.toLocalTime());
    }

    // Read by one reader, in either order, every time gives what parseDateTime gives: the same
    // validity, moment, date, time and offset, on the days of a clock change and around them too.
    void manyTimesReadAsEachAlone() {
        const QByteArray zone = qgetenv("TZ");
        // qgetenv returns an empty array both for an unset and for an empty variable, so whether
        // TZ was set is remembered apart.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");  // forward at 02:00 on 29 March 2026, back at 03:00 on 25 October
        // A failed check returns from the function early. The guard restores the zone on that path
        // too, so the changed TZ does not reach code that runs later.
        const auto restore = qScopeGuard([&] { hadZone ? qputenv("TZ", zone) : qunsetenv("TZ"); });
        // With this zone, 02:30 on 29 March falls into the skipped hour and 02:30 on 25 October
        // occurs twice. 30 February, hour 25, empty text and plain words are invalid.
        QStringList texts{"2026-03-28T23:59:59.999000",
                          "2026-03-29T01:59:59",
                          "2026-03-29T02:30:00",
                          "2026-03-29T03:00:00",
                          "2026-03-29T12:00:00.250000",
                          "2026-03-30T00:30:00",
                          "2026-03-31T08:00:00",
                          "2026-10-24T23:00:00",
                          "2026-10-25T02:30:00",
                          "2026-10-25T03:30:00",
                          "2026-10-26T00:00:00",
                          "2026-07-01T10:00:00.5",
                          "2026-07-01T10:00:00.123456",
                          "2026-07-01 10:00",
                          "2026-07-01",
                          "2026-07-01T10:00:00+03:00",
                          "2026-07-01T10:00:00Z",
                          "2026-02-30T10:00:00",
                          "2026-07-01T25:00:00",
                          "",
                          "не время"};
        // One reader takes the whole list, forwards and then backwards, so anything it keeps from
        // one text is tried against both later and earlier days. The second pass gets a new
        // reader, so it does not depend on the first.
        for (const bool reversed : {false, true}) {
            if (reversed) std::reverse(texts.begin(), texts.end());
            json::LocalTimeReader reader;
            for (const QString& text : std::as_const(texts)) {
                const QDateTime alone = json::parseDateTime(text), read = reader.parse(text);
                QVERIFY2(read.isValid() == alone.isValid(), qPrintable(text));
                // An invalid time has no date or offset to compare.
                if (!alone.isValid()) continue;
                // QDateTime's == compares moments, so two values in different zones can be equal.
                // The date, time and offset are therefore checked apart.
                QVERIFY2(read == alone, qPrintable(text));
                QCOMPARE(read.date(), alone.date());
                QCOMPARE(read.time(), alone.time());
                QCOMPARE(read.offsetFromUtc(), alone.offsetFromUtc());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordWriting)
#include "tst_record_writing.moc"
