// A noun after a count agrees with it: the last two digits decide, 11-14 always take the "many" form.

#include "common/counted_noun.h"

#include <QTest>

using namespace velkaro;

class TstCountedNoun : public QObject {
    Q_OBJECT

private slots:
    // 111 and 112 end in 11 and 12, so they take the "many" form, while 101 and 1004 go by the
    // last digit alone. A negative count agrees by its absolute value: -3 reads like 3 and -11
    // like 11.
    void formFollowsTheLastDigits_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        const QList<std::pair<qint64, const char*>> rows{
            {0, "0 позиций"},     {1, "1 позиция"},     {2, "2 позиции"},       {4, "4 позиции"},
            {5, "5 позиций"},     {11, "11 позиций"},   {12, "12 позиций"},     {14, "14 позиций"},
            {21, "21 позиция"},   {22, "22 позиции"},   {25, "25 позиций"},     {101, "101 позиция"},
            {111, "111 позиций"}, {112, "112 позиций"}, {1004, "1004 позиции"}, {-3, "-3 позиции"},
            {-11, "-11 позиций"}};
        // The count doubles as the row name, so a count listed twice would give two rows that
        // cannot be told apart in the output.
        for (const auto& [count, text] : rows)
            QTest::addRow("%lld", count) << count << QString::fromUtf8(text);
    }
    void formFollowsTheLastDigits() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(countedNoun(count, nouns::position), text);
    }

    void everyNounHasItsThreeForms() {
        QCOMPARE(countedNoun(1, nouns::sale) + u'|' + countedNoun(3, nouns::sale) + u'|' +
                     countedNoun(7, nouns::sale),
                 QStringLiteral("1 продажа|3 продажи|7 продаж"));
        // nounFor gives the word without the number in front, by the same rule: 21 gets the form
        // of 1.
        QCOMPARE(nounFor(2, nouns::record), QStringLiteral("записи"));
        QCOMPARE(nounFor(21, nouns::warehouse), QStringLiteral("склад"));
    }
};

QTEST_GUILESS_MAIN(TstCountedNoun)
#include "tst_counted_noun.moc"
