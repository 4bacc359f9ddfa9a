/*
 * Checks the price texts, the parsing of the daily rates document and the store that downloads,
 * caches and publishes exchange rates. Formatting and parsing run straight from data tables. The
 * store cases share one path: cached rates may first be written to a Preferences file, a provider
 * container is built around that file and the address of a loopback server, and settle() waits for
 * the download before the state is checked. The server's answer must be set up before that wait,
 * since requests are served only while the event loop runs.
 */
#include "providers/currency_provider.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;
using namespace std::chrono_literals;

namespace {

// A loopback stand-in for the bank's web host: answers every GET with the configured status
// and body, or never answers at all.
class RatesServer : public QObject {
public:
    // Read when a request arrives, as body and hang are, so a case may set them any time before it
    // starts waiting.
    int status = 200;
    QByteArray body;
    // A hanging server still records the request in paths, then leaves the connection open without
    // sending a byte.
    bool hang = false;
    // One entry for each answered or hung request, so its size tells how many downloads were
    // started.
    QStringList paths;

    RatesServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Sockets from nextPendingConnection() belong to the QTcpServer; this moves
                // ownership to the RatesServer.
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRead(socket); });
            }
        });
        // Port 0 lets the system choose a free port, so runs side by side do not collide. url()
        // can name the port only after this call.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    void onRead(QTcpSocket* socket) {
        // A request may arrive in several pieces, so the bytes are collected per socket until the
        // blank line that ends the headers.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        // The request line reads "GET /XML/daily.xml HTTP/1.1", so the second field between spaces
        // is the path.
        paths << QString::fromLatin1(buffer.split(' ').value(1));
        if (hang) return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " X\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the answer is not cut short.
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Nominal and value are taken as text, which lets a row pass a decimal comma or something that is
// no number at all.
QByteArray currency(const char* code, const char* nominal, const char* value) {
    return QByteArray("<Currency ISOCode=\"") + code + "\">\n  <Nominal>" + nominal +
           "</Nominal>\n  <Value>" + value + "</Value>\n</Currency>\n";
}

QByteArray dailyXml(const QByteArray& currencies) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CurrencyRates Name=\"Daily Exchange Rates\" "
           "Date=\"01.03.2025\">\n" +
           currencies + "</CurrencyRates>\n";
}

}  // namespace

class TestCurrency : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Containers hold this object as a raw pointer, and init() replaces it for each case. A
    // container must therefore not outlive the case that built it.
    std::unique_ptr<Preferences> m_prefs;

    std::unique_ptr<vx::ProviderContainer> container(const QUrl& url) {
        AppConfig config;
        config.ratesUrl = url;
        return std::make_unique<vx::ProviderContainer>(
            std::vector<vx::Override>{sharedPreferencesProvider.overrideWithValue(m_prefs.get()),
                                      appConfigProvider.overrideWithValue(config)});
    }
    // Writes the JSON form that the store itself reads, under its own key. It has to run before
    // the store is created to count as a cache from an earlier start.
    void cacheRates(const QMap<QString, double>& rates) {
        m_prefs->setString(
            ExchangeRatesNotifier::kPreferenceKey,
            QString::fromUtf8(
                QJsonDocument(ExchangeRates(rates, QDateTime(QDate(2025, 2, 1), QTime(9, 0))).toJson())
                    .toJson()));
    }
    // Creates the store and waits for its one download to end.
    RatesState settle(vx::ProviderContainer& c) {
        // Asking for the notifier creates the store if no read has done so. The spy is still
        // attached in time, because the download cannot finish until wait() runs the event loop.
        auto* notifier = c.notifier(exchangeRatesProvider);
        QSignalSpy done(notifier, &ExchangeRatesNotifier::refreshFinished);
        // QVERIFY returns without a value and so cannot be used in this function. A timeout is
        // only logged, and the caller's checks then judge the state as it stands.
        if (!done.wait(5000)) qWarning("refresh did not finish");
        return c.read(exchangeRatesProvider);
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_prefs = std::make_unique<Preferences>(
            m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())));
        // The file is named after the test function, so all data rows of one function share it;
        // without the removal a row would start with rates stored by the row before.
        m_prefs->remove(ExchangeRatesNotifier::kPreferenceKey);
    }

    void formatPrice_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0 сом";
        QTest::newRow("million with cents") << 1000000.99 << "1 000 001 сом";
        QTest::newRow("negative") << -1234.0 << "-1 234 сом";
        QTest::newRow("fraction rounds") << 1999.49 << "1 999 сом";
        // Rounding goes away from zero on both sides: -5.5 becomes -6, not -5.
        QTest::newRow("half away from zero") << -5.5 << "-6 сом";
        // The product is slightly below 435 as a double, so cutting off the fraction would give
        // 434.
        QTest::newRow("4.35 × 100") << 4.35 * 100 << "435 сом";
        // -0.4 rounds to a negative zero, whose sign must not reach the text.
        QTest::newRow("no minus zero") << -0.4 << "0 сом";
        QTest::newRow("999") << 999.0 << "999 сом";
        QTest::newRow("1000") << 1000.0 << "1 000 сом";
        // 1e19 is above the largest signed 64-bit integer, about 9.22e18, so converting the amount
        // to one would overflow.
        QTest::newRow("beyond 64-bit") << 1e19 << "10 000 000 000 000 000 000 сом";
    }
    void formatPrice() {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        // The namespace is needed: inside the class the plain name would find the test slot of the
        // same name.
        QCOMPARE(velkaro::formatPrice(amount, currencySymbol(AppCurrency::kgs)), expected);
    }

    void formatPriceConverted_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<AppCurrency>("currency");
        QTest::addColumn<bool>("withRates");
        QTest::addColumn<QString>("expected");
        // Rates are som per unit, so amounts are divided: 1000 / 89.5 = 11.173…, shown with two
        // decimals.
        QTest::newRow("dollars") << 1000.0 << AppCurrency::usd << true << "11.17 $";
        QTest::newRow("euros grouped") << 1000000.0 << AppCurrency::eur << true << "10 256.41 €";
        QTest::newRow("som unconverted") << 1500.7 << AppCurrency::kgs << true << "1 501 сом";
        // Without rates the amount keeps the whole-number som form and is not converted; only the
        // symbol is the chosen one.
        QTest::newRow("loading: symbol after som") << 1500.0 << AppCurrency::usd << false << "1 500 $";
        // The rates are there but lack KZT, so the amount passes unchanged, now with two decimals.
        QTest::newRow("no rate for the code") << 1500.0 << AppCurrency::kzt << true << "1 500.00 ₸";
        // Dividing by a zero rate would give infinity; the amount is left as it is.
        QTest::newRow("zero rate leaves amount") << 1500.0 << AppCurrency::rub << true << "1 500.00 ₽";
        QTest::newRow("tiny negative is not -0.00") << -0.001 << AppCurrency::usd << true << "0.00 $";
        QTest::newRow("negative") << -179000.0 << AppCurrency::usd << true << "-2 000.00 $";
    }
    void formatPriceConverted() {
        QFETCH(double, amount);
        QFETCH(AppCurrency, currency);
        QFETCH(bool, withRates);
        QFETCH(QString, expected);
        // Stays empty when withRates is false, which is how the formatter learns that no rates
        // have arrived yet.
        std::optional<ExchangeRates> rates;
        if (withRates)
            rates = ExchangeRates({{"USD", 89.5}, {"EUR", 97.5}, {"RUB", 0.0}}, QDateTime::currentDateTime());
        QCOMPARE(velkaro::formatPriceConverted(amount, currency, rates), expected);
    }

    void currenciesInPickerOrder() {
        QStringList codes;
        for (AppCurrency c : allCurrencies()) codes << currencyCode(c);
        QCOMPARE(codes, (QStringList{"KGS", "KZT", "UZS", "RUB", "USD", "EUR"}));
        QCOMPARE(currencySymbol(AppCurrency::uzs), QStringLiteral("сўм"));
        QCOMPARE(currencyDisplayName(AppCurrency::kzt), QStringLiteral("Казахстанский тенге"));
        // Som are returned as they are even if the table holds a rate for KGS; using the 2.0 would
        // give 50.
        QCOMPARE(convertFromKGS(100.0, AppCurrency::kgs, ExchangeRates({{"KGS", 2.0}}, {})), 100.0);
    }

    void dailyDocument_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("rate");
        // The rate is for one unit: 12.3456 som for 100 tenge gives 0.123456.
        QTest::newRow("decimal comma, nominal 100") << currency("KZT", "100", "12,3456") << "KZT" << 0.123456;
        QTest::newRow("decimal point") << currency("USD", "1", "87.4500") << "USD" << 87.45;
        // "1.234,5" turns into "1.234.5", which does not parse. The value then counts as 1, and 1
        // / 10 gives 0.1.
        QTest::newRow("not a number once the comma is a point")
            << currency("UZS", "10", "1.234,5") << "UZS" << 0.1;
        QTest::newRow("later element wins")
            << currency("EUR", "1", "90") + currency("EUR", "1", "95,5") << "EUR" << 95.5;
        // A missing nominal counts as 1.
        QTest::newRow("no nominal") << QByteArray("<Currency ISOCode=\"RUB\"><Value>0,98</Value></Currency>")
                                    << "RUB" << 0.98;
        QTest::newRow("lower-case code skipped, next kept")
            << currency("usd", "1", "80") + currency("USD", "1", "88") << "USD" << 88.0;
    }
    void dailyDocument() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, code);
        QFETCH(double, rate);
        const auto rates = parseDailyRates(QString::fromUtf8(dailyXml(xml)));
        // An exact count also proves that a skipped or repeated element left no extra entry
        // behind.
        QCOMPARE(rates.size(), 1);
        QVERIFY(qFuzzyCompare(rates.value(code), rate));
    }

    void freshDownloadReplacesCacheAndIsStored() {
        RatesServer server;
        server.body = dailyXml(currency("USD", "1", "87,5") + currency("KZT", "100", "17,25"));
        cacheRates({{"USD", 80.0}});
        auto c = container(server.url());

        // No event loop has run since the container was built, so this state can come only from
        // the cache.
        const RatesState cached = c->read(exchangeRatesProvider);  // the cache shows at once
        QVERIFY(cached.hasValue());
        QCOMPARE(cached.value().getRate("USD"), 80.0);

        const RatesState fresh = settle(*c);
        QCOMPARE(server.paths, QStringList{"/XML/daily.xml"});
        QCOMPARE(fresh.value().getRate("USD"), 87.5);
        QCOMPARE(fresh.value().getRate("KZT"), 0.1725);
        // The document has no EUR, and a code without a rate reads as 1.0.
        QCOMPARE(fresh.value().getRate("EUR"), 1.0);
        // The time is that of the download, not the date of 01.03.2025 written in the document.
        QVERIFY(fresh.value().updatedAt().secsTo(QDateTime::currentDateTime()) < 60);

        const auto stored = m_prefs->getString(ExchangeRatesNotifier::kPreferenceKey);
        QVERIFY(stored);
        const ExchangeRates reread =
            ExchangeRates::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object());
        QCOMPARE(reread.rates(), fresh.value().rates());
    }

    void failuresKeepHeldRatesOrFallBack_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("outcome");  // cache, fallback or loading
        // The bytes FF and FE never occur in UTF-8, so this body fails at decoding, before its
        // otherwise good USD rate can be used.
        const QByteArray badUtf8 = dailyXml(currency("USD", "1", "90")).replace("Daily", "D\xff\xfe");
        const QByteArray noCurrency = dailyXml("<Note>выходной</Note>");
        QTest::newRow("500 without cache") << 500 << QByteArray() << false << "loading";
        QTest::newRow("404 with cache") << 404 << QByteArray() << true << "cache";
        QTest::newRow("no currency without cache") << 200 << noCurrency << false << "loading";
        QTest::newRow("malformed document without cache")
            << 200 << QByteArray("<html>oops") << false << "loading";
        // Unlike the rows above, undecodable bytes bring in the built-in rates when there is no
        // cache; held rates still win over them.
        QTest::newRow("bad utf-8 without cache") << 200 << badUtf8 << false << "fallback";
        QTest::newRow("bad utf-8 with cache") << 200 << badUtf8 << true << "cache";
    }
    void failuresKeepHeldRatesOrFallBack() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, cached);
        QFETCH(QString, outcome);
        RatesServer server;
        server.status = status;
        server.body = body;
        if (cached) cacheRates({{"USD", 80.0}});
        auto c = container(server.url());
        const RatesState state = settle(*c);
        QCOMPARE(server.paths.size(), 1);
        if (outcome == "loading") {
            QVERIFY(state.isLoading());
            QVERIFY(!state.hasValue());
        } else {
            QVERIFY(!state.isLoading() && !state.hasError());
            // 80.0 can come only from cacheRates(), and 89.5 is the built-in dollar rate, so the
            // number tells which source was used.
            QCOMPARE(state.value().getRate("USD"), outcome == "cache" ? 80.0 : 89.5);
        }
        if (!cached)
            QVERIFY(!m_prefs->getString(ExchangeRatesNotifier::kPreferenceKey));  // fallback is not stored
    }

    void unreachableOrHungBankFallsBack() {
        // Refused connection: nothing listens on the port any more.
        QUrl refused;
        {
            // The port is released when this object goes out of scope; only its address is kept.
            RatesServer gone;
            refused = gone.url();
        }
        auto c = container(refused);
        const RatesState state = settle(*c);
        QCOMPARE(state.value().rates(), ExchangeRates::fallback().rates());

        // An answer that never comes is cut off by the time limit.
        RatesServer server;
        server.hang = true;
        // The store's own provider is overridden here to pass a limit of 300 ms. The server is
        // declared before the container and so outlives the store that calls it.
        vx::ProviderContainer hung({exchangeRatesProvider.overrideWith([&](vx::Ref&) {
            return std::make_unique<ExchangeRatesNotifier>(m_prefs.get(), server.url(), 300ms);
        })});
        const RatesState cut = settle(hung);
        QCOMPARE(cut.value().getRate("EUR"), 97.5);
        // The request did arrive, so the fallback came from the time limit and not from a failed
        // connection.
        QCOMPARE(server.paths.size(), 1);
    }

    // The stored rate is a string instead of a number. The store then starts as if nothing were
    // cached, and the download still succeeds.
    void unreadableCacheIsIgnored() {
        RatesServer server;
        server.body = dailyXml(currency("USD", "1", "88"));
        m_prefs->setString(ExchangeRatesNotifier::kPreferenceKey,
                           QStringLiteral("{\"rates\":{\"USD\":\"много\"}}"));
        auto c = container(server.url());
        QVERIFY(c->read(exchangeRatesProvider).isLoading());
        QCOMPARE(settle(*c).value().getRate("USD"), 88.0);
    }

    void formatterFollowsCurrencyAndRates() {
        RatesServer server;
        server.body = dailyXml(currency("USD", "1", "87,5"));
        auto c = container(server.url());
        QList<QString> seen;
        auto sub = c->listen(priceFormatterProvider, [&](const PriceFormatter& f) { seen << f(1500); });
        QCOMPARE(c->read(priceFormatterProvider)(1500), QStringLiteral("1 500 сом"));
        c->setState(currencyProvider, AppCurrency::usd);
        QCOMPARE(c->read(priceFormatterProvider)(1500), QStringLiteral("1 500 $"));  // rates still loading
        // With the rate in place the same 1500 som become 1500 / 87.5 = 17.142…, shown as 17.14.
        settle(*c);
        QCOMPARE(c->read(priceFormatterProvider)(1500), QStringLiteral("17.14 $"));
        // Only changes are reported: the som text in force when listening began is missing from
        // the list.
        QCOMPARE(seen, (QList<QString>{"1 500 $", "17.14 $"}));

        auto fresh = container(server.url());  // a new start shows som again
        QCOMPARE(fresh->read(currencyProvider), AppCurrency::kgs);
        settle(*fresh);
        // Repeated reads, the listener and the change of currency started no further downloads.
        QCOMPARE(server.paths.size(), 2);  // one download per creation
    }
};

// The store needs an event loop and the network but no window, so a core application without a
// display is enough.
QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_currency.moc"
