#pragma once

// Display currencies, the national bank's daily exchange rates and the money formatters.
// All amounts are held in som (KGS); other currencies are for display only.

#include "config/app_config.h"
#include "data/preferences.h"
#include "providers/preferences_provider.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

#include <qcorotask.h>

Q_DECLARE_LOGGING_CATEGORY(lcCurrency)

namespace velkaro {

// In the order the currency picker lists them.
enum class AppCurrency { kgs, kzt, uzs, rub, usd, eur };

const QList<AppCurrency>& allCurrencies();
QString currencyCode(AppCurrency currency);         // "KGS": the key of its exchange rate
QString currencySymbol(AppCurrency currency);       // "сом": written after an amount
QString currencyDisplayName(AppCurrency currency);  // "Кыргызский сом"

// Som for one unit of each currency, and when they were obtained.
class ExchangeRates {
public:
    ExchangeRates() = default;
    ExchangeRates(QMap<QString, double> rates, QDateTime updatedAt)
        : m_rates(std::move(rates)), m_updatedAt(std::move(updatedAt)) {}

    // The built-in rates used while no download or cache ever succeeded; taken now.
    static ExchangeRates fallback();

    // The cached form {"rates": {code: number}, "updatedAt": local ISO text}. Throws on a bad form.
    static ExchangeRates fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    // 1.0 when there is no rate for the code.
    double getRate(const QString& isoCode) const { return m_rates.value(isoCode, 1.0); }
    const QMap<QString, double>& rates() const { return m_rates; }
    const QDateTime& updatedAt() const { return m_updatedAt; }

    friend bool operator==(const ExchangeRates& a, const ExchangeRates& b) {
        return a.m_rates == b.m_rates && a.m_updatedAt == b.m_updatedAt;
    }

private:
    QMap<QString, double> m_rates;
    QDateTime m_updatedAt;
};

// Rates found in the bank's daily document (value ÷ nominal per ISO code; a later element
// with the same code wins). Empty when the text holds no usable element.
QMap<QString, double> parseDailyRates(const QString& text);

double convertFromKGS(double amountKgs, AppCurrency currency, const ExchangeRates& rates);
// Whole units (rounded half away from zero) with space-grouped thousands, a space and the symbol.
QString formatPrice(double amount, const QString& symbol);
// Converted with two decimals when rates are given and the currency is not som; else formatPrice.
QString formatPriceConverted(double amountKgs, AppCurrency currency,
                             const std::optional<ExchangeRates>& rates);

using RatesState = vx::AsyncValue<ExchangeRates>;

// Holds the rates: loading until the cache is read or a download ends; never an error.
// Downloads once, when created; a failed download falls back to the built-in rates only
// while no rates are held.
class ExchangeRatesNotifier : public vx::Notifier<RatesState> {
    Q_OBJECT
public:
    static constexpr const char* kPreferenceKey = "velkaro_nbkr_rates";
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    // ratesUrl is the bank's host (the daily document's path is added) or the document's full address.
    ExchangeRatesNotifier(Preferences* preferences, QUrl ratesUrl,
                          std::chrono::milliseconds timeout = kDefaultTimeout);

    // Downloads the rates once; completes without failing.
    QCoro::Task<> refreshRates();

signals:
    // A download ended, whatever its outcome (for tests and diagnostics).
    void refreshFinished();

private:
    void loadCache();
    // Replaces the state only when no rates are held yet.
    void fallBackIfEmpty();

    Preferences* m_preferences;
    QUrl m_url;
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager m_network;
};

// The chosen display currency: in memory only, som at every start.
inline const vx::StateProvider<AppCurrency> currencyProvider{"currencyProvider",
                                                             [](vx::Ref&) { return AppCurrency::kgs; }};

inline const vx::NotifierProvider<ExchangeRatesNotifier> exchangeRatesProvider{
    "exchangeRatesProvider", [](vx::Ref& ref) {
        return std::make_unique<ExchangeRatesNotifier>(ref.watch(sharedPreferencesProvider),
                                                       ref.watch(appConfigProvider).ratesUrl);
    }};

using PriceFormatter = std::function<QString(double amountKgs)>;

// The amount as `format` writes it; without one (before a screen has read the provider), as
// formatPrice in som.
QString moneyText(const PriceFormatter& format, double amountKgs);

// A new function whenever the currency or the rates change.
inline const vx::Provider<PriceFormatter> priceFormatterProvider{
    "priceFormatterProvider", [](vx::Ref& ref) -> PriceFormatter {
        const AppCurrency currency = ref.watch(currencyProvider);
        const std::optional<ExchangeRates> rates = ref.watch(exchangeRatesProvider).valueOrNull();
        return
            [currency, rates](double amountKgs) { return formatPriceConverted(amountKgs, currency, rates); };
    }};

}  // namespace velkaro
