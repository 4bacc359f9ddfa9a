// Every money text goes through formatMoney: one table over the formats the screens use and the
// rounding edges where binary fractions used to show a unit less than the sum of the rows.

#include "common/money.h"

#include <QTest>

#include <limits>

using namespace velkaro;

Q_DECLARE_METATYPE(velkaro::MoneyFormat)

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void formats_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<MoneyFormat>("format");
        QTest::addColumn<QString>("text");

        const MoneyFormat after = MoneyFormat::symbolLast(QStringLiteral("сом"));
        const MoneyFormat before = MoneyFormat::symbolFirst(QStringLiteral("сом"));
        const MoneyFormat cents = MoneyFormat::fixed(2, QStringLiteral("$"));
        MoneyFormat client;  // up to two decimals, a comma, no-break blanks
        client.symbol = QStringLiteral("KGS");
        client.maxDecimals = 2;
        client.decimalPoint = QLatin1Char(',');
        client.groupSeparator = QChar(0x00A0);
        MoneyFormat plain = MoneyFormat::fixed(2);
        plain.groupSeparator = QChar();

        // Rounding half away from zero, on the decimal value and not its binary neighbour.
        QTest::newRow("4.35 × 100") << 4.35 * 100 << after << "435 сом";
        QTest::newRow("99.5 up") << 99.5 << after << "100 сом";
        QTest::newRow("0.5 up") << 0.5 << after << "1 сом";
        QTest::newRow("-0.5 away from zero") << -0.5 << after << "-1 сом";
        QTest::newRow("-0.4 is no minus zero") << -0.4 << after << "0 сом";
        QTest::newRow("1e6") << 1e6 << after << "1 000 000 сом";
        QTest::newRow("1000000.99") << 1000000.99 << after << "1 000 001 сом";
        QTest::newRow("999.49 stays") << 999.49 << after << "999 сом";
        QTest::newRow("nines carry") << 999999.5 << after << "1 000 000 сом";
        QTest::newRow("1e19 beyond 64 bit") << 1e19 << after << "10 000 000 000 000 000 000 сом";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << after << "0 сом";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << after << "0 сом";

        // Symbol first: the inventory, goods receipt, sale, write-off and transfer screens.
        QTest::newRow("first: grouped") << 1234567.8 << before << "сом 1 234 568";
        QTest::newRow("first: negative") << -1234.5 << before << "сом -1 235";
        QTest::newRow("first: 999") << 999.0 << before << "сом 999";
        QTest::newRow("first: small negative") << -0.4 << before << "сом 0";

        // Two decimals: converted currencies.
        QTest::newRow("cents: 1.005 up") << 1.005 << cents << "1.01 $";
        QTest::newRow("cents: grouped") << 10256.4102 << cents << "10 256.41 $";
        QTest::newRow("cents: zero pads") << 11.1 << cents << "11.10 $";
        QTest::newRow("cents: -0.004 no minus") << -0.004 << cents << "0.00 $";
        QTest::newRow("cents: tiny") << 0.001 << cents << "0.00 $";

        // Up to two decimals, trailing zeros dropped.
        QTest::newRow("client: whole") << 1500.0 << client << QStringLiteral("1\u00A0500 KGS");
        QTest::newRow("client: one place") << 1234.5 << client << QStringLiteral("1\u00A0234,5 KGS");
        QTest::newRow("client: two places") << -0.05 << client << "-0,05 KGS";
        QTest::newRow("client: rounds to whole") << 2.999 << client << "3 KGS";

        QTest::newRow("no grouping") << 1234567.891 << plain << "1234567.89";
        QTest::newRow("plain decimal: whole") << 1500.0 << MoneyFormat::plainDecimal() << "1500.0";
        QTest::newRow("plain decimal: binary sum") << 0.1 + 0.2 << MoneyFormat::plainDecimal() << "0.3";
    }
    void formats() {
        QFETCH(double, amount);
        QFETCH(MoneyFormat, format);
        QFETCH(QString, text);
        QCOMPARE(formatMoney(amount, format), text);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
