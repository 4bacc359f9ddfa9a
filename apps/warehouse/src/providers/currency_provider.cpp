/*
 * Turns the bank's daily document into som-per-unit rates, keeps them cached in the preferences
 * and formats som amounts in the chosen currency. The notifier's constructor restores the cached
 * rates first and then starts one download, whose result replaces the state and is written back as
 * JSON. parseDailyRates feeds that path, and convertFromKGS uses the resulting rates through
 * formatPriceConverted. The currency table supplies the codes by which rates are looked up, so a
 * code here must match the document's ISOCode.
 */
#include "providers/currency_provider.h"

#include "app/error_hooks.h"
#include "common/money.h"
#include "models/record_json.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>

#include <qcoronetworkreply.h>

#include <cmath>
#include <stdexcept>

// Defined outside the namespace because the header declares the category at global scope.
Q_LOGGING_CATEGORY(lcCurrency, "velkaro.currency")

namespace velkaro {

namespace {

struct CurrencyInfo {
    AppCurrency currency;
    const char* code;
    const char* symbol;
    const char* displayName;
};

// Looked up by enum value, so the order does not matter except that the first entry also answers
// for a currency missing here. A new currency must be added both here and in allCurrencies.
constexpr CurrencyInfo kCurrencies[] = {
    {AppCurrency::kgs, "KGS", "сом", "Кыргызский сом"}, {AppCurrency::kzt, "KZT", "₸", "Казахстанский тенге"},
    {AppCurrency::uzs, "UZS", "сўм", "Узбекский сум"},  {AppCurrency::rub, "RUB", "₽", "Российский рубль"},
    {AppCurrency::usd, "USD", "$", "Доллар США"},       {AppCurrency::eur, "EUR", "€", "Евро"},
};

const CurrencyInfo& info(AppCurrency currency) {
    for (const auto& c : kCurrencies)
        if (c.currency == currency) return c;
    return kCurrencies[0];
}

}  // namespace

const QList<AppCurrency>& allCurrencies() {
    static const QList<AppCurrency> all{AppCurrency::kgs, AppCurrency::kzt, AppCurrency::uzs,
                                        AppCurrency::rub, AppCurrency::usd, AppCurrency::eur};
    return all;
}

QString currencyCode(AppCurrency currency) {
    return QString::fromLatin1(info(currency).code);
}
QString currencySymbol(AppCurrency currency) {
    return QString::fromUtf8(info(currency).symbol);
}
QString currencyDisplayName(AppCurrency currency) {
    return QString::fromUtf8(info(currency).displayName);
}

// Som per one unit, as in the downloaded map. KGS needs no entry because convertFromKGS returns
// som before looking up a rate.
ExchangeRates ExchangeRates::fallback() {
    return ExchangeRates({{QStringLiteral("USD"), 89.5},
                          {QStringLiteral("EUR"), 97.5},
                          {QStringLiteral("RUB"), 0.98},
                          {QStringLiteral("KZT"), 0.198},
                          {QStringLiteral("UZS"), 0.0071}},
                         QDateTime::currentDateTime());
}

// All or nothing: one rate that is not a number rejects the whole cached object, and loadCache
// catches the exception. Ranges are not checked here; convertFromKGS deals with a rate of zero or
// less.
ExchangeRates ExchangeRates::fromJson(const QJsonObject& json) {
    const QJsonValue rates = json.value(QStringLiteral("rates"));
    const QJsonValue updatedAt = json.value(QStringLiteral("updatedAt"));
    if (!rates.isObject() || !updatedAt.isString()) throw std::runtime_error("exchange rates: bad form");
    QMap<QString, double> map;
    const QJsonObject object = rates.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isDouble()) throw std::runtime_error("exchange rates: a rate is not a number");
        map.insert(it.key(), it.value().toDouble());
    }
    const QDateTime at = json::parseDateTime(updatedAt.toString());
    if (!at.isValid()) throw std::runtime_error("exchange rates: bad update time");
    return ExchangeRates(std::move(map), at);
}

QJsonObject ExchangeRates::toJson() const {
    QJsonObject rates;
    for (auto it = m_rates.begin(); it != m_rates.end(); ++it) rates.insert(it.key(), it.value());
    return {{QStringLiteral("rates"), rates},
            {QStringLiteral("updatedAt"), json::formatDateTime(m_updatedAt)}};
}

QMap<QString, double> parseDailyRates(const QString& text) {
    static const QRegularExpression codeRe(QStringLiteral("ISOCode=\"([A-Z]{3})\""));
    static const QRegularExpression valueRe(QStringLiteral("<Value>([0-9.,]+)</Value>"));
    static const QRegularExpression nominalRe(QStringLiteral("<Nominal>([0-9]+)</Nominal>"));
    QMap<QString, double> rates;
    // The trailing space in the separator keeps a longer tag name that merely begins with Currency
    // from splitting the text. What comes before the first element becomes a piece of its own,
    // normally dropped for lack of an ISOCode.
    for (const QString& currencyElement : text.split(QStringLiteral("<Currency "))) {
        if (!currencyElement.contains(QLatin1String("ISOCode="))) continue;
        const auto code = codeRe.match(currencyElement);
        const auto value = valueRe.match(currencyElement);
        if (!code.hasMatch() || !value.hasMatch()) continue;
        bool ok = false;
        double rate = value.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) rate = 1.0;
        if (const auto nominal = nominalRe.match(currencyElement); nominal.hasMatch()) {
            bool nominalOk = false;
            int n = nominal.captured(1).toInt(&nominalOk);
            if (!nominalOk) n = 1;
            // The quoted value is for `nominal` units: "1,98" with nominal 10 gives 0.198 for one.
            // Nominals of 0 and 1 skip the division, so it never divides by zero.
            if (n > 1) rate /= n;
        }
        rates.insert(code.captured(1), rate);
    }
    return rates;
}

// Rates are som per unit, so the amount is divided: 895 som at 89.5 gives 10. A rate of zero or
// less leaves the amount as it is instead of dividing by it.
double convertFromKGS(double amountKgs, AppCurrency currency, const ExchangeRates& rates) {
    if (currency == AppCurrency::kgs) return amountKgs;
    const double rate = rates.getRate(currencyCode(currency));
    if (rate <= 0) return amountKgs;
    return amountKgs / rate;
}

QString formatPrice(double amount, const QString& symbol) {
    return formatMoney(amount, MoneyFormat::symbolLast(symbol));
}

QString formatPriceConverted(double amountKgs, AppCurrency currency,
                             const std::optional<ExchangeRates>& rates) {
    if (currency == AppCurrency::kgs || !rates) return formatPrice(amountKgs, currencySymbol(currency));
    const double converted = convertFromKGS(amountKgs, currency, *rates);
    return formatMoney(converted, MoneyFormat::fixed(2, currencySymbol(currency)));
}

QString moneyText(const PriceFormatter& format, double amountKgs) {
    // Calling an empty std::function throws, hence the test first.
    return format ? format(amountKgs) : formatPrice(amountKgs, currencySymbol(AppCurrency::kgs));
}

ExchangeRatesNotifier::ExchangeRatesNotifier(Preferences* preferences, QUrl ratesUrl,
                                             std::chrono::milliseconds timeout)
    : vx::Notifier<RatesState>(RatesState::loading()),
      m_preferences(preferences),
      m_url(std::move(ratesUrl)),
      m_timeout(timeout) {
    // Only a bare host gets the document's path; an address that already has a path is used as
    // given.
    if (m_url.isValid() && (m_url.path().isEmpty() || m_url.path() == QLatin1String("/")))
        m_url.setPath(QStringLiteral("/XML/daily.xml"));
    // Must precede the download: the cache then cannot overwrite fresh rates, and fallBackIfEmpty
    // sees the cached ones and keeps them.
    loadCache();
    spawn(refreshRates());  // once per creation; runs on its own
}

void ExchangeRatesNotifier::loadCache() {
    try {
        const auto cached = m_preferences ? m_preferences->getString(QString::fromLatin1(kPreferenceKey))
                                          : std::optional<QString>();
        // A missing or unreadable cache leaves the state loading, to be settled by the download.
        if (!cached) return;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(cached->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) return;
        setState(RatesState::data(ExchangeRates::fromJson(doc.object())));
    } catch (const std::exception& e) {
        qCDebug(lcCurrency) << "cached rates ignored:" << e.what();
    }
}

void ExchangeRatesNotifier::fallBackIfEmpty() {
    if (!state().hasValue()) setState(RatesState::data(ExchangeRates::fallback()));
}

QCoro::Task<> ExchangeRatesNotifier::refreshRates() {
    // The notifier can be destroyed while the download is awaited, so after the await members may
    // be touched only once this pointer is checked.
    QPointer<ExchangeRatesNotifier> self(this);
    try {
        QNetworkRequest request(m_url);
        request.setTransferTimeout(int(m_timeout.count()));  // a hung answer fails like a refused one
        QNetworkReply* reply = m_network.get(request);
        co_await reply;
        // Comes before any use of the reply: the reply is a child of m_network and goes with the
        // notifier.
        if (!self) co_return;
        reply->deleteLater();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Looked at before error() because Qt reports HTTP error statuses as reply errors too.
        // Without any HTTP answer, as when the connection is refused, the attribute is invalid and
        // the next branch decides.
        if (status.isValid() && status.toInt() != 200) {
            qCDebug(lcCurrency) << "rates download answered" << status.toInt();
        } else if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcCurrency) << "rates download failed:" << reply->errorString();
            fallBackIfEmpty();
        } else {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoder(reply->readAll());
            // Meaningful only after the conversion to QString above, which is what runs the
            // decoder.
            if (decoder.hasError()) {
                qCWarning(lcCurrency) << "rates document is not valid UTF-8";
                fallBackIfEmpty();
            } else if (const auto rates = parseDailyRates(text); !rates.isEmpty()) {
                const ExchangeRates fresh(rates, QDateTime::currentDateTime());
                // The state changes before the cache is written, so listeners do not wait for the
                // preferences. The stored text is the form loadCache reads at the next creation.
                setState(RatesState::data(fresh));
                if (m_preferences)
                    m_preferences->setString(
                        QString::fromLatin1(kPreferenceKey),
                        QString::fromUtf8(QJsonDocument(fresh.toJson()).toJson(QJsonDocument::Compact)));
            } else {
                qCDebug(lcCurrency) << "rates document holds no currency";
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcCurrency) << "rates refresh failed:" << e.what();
        if (self) fallBackIfEmpty();
    }
    // Reached from every branch, the caught exceptions included, unless the notifier is gone.
    if (self) emit self->refreshFinished();
}

}  // namespace velkaro
