/*
 * Turns a period's delivery orders into the texts of an analytics screen. A load starts when the
 * controller is attached, when a period is chosen or on request: fetchAnalytics reads the orders,
 * then the debt, and loaded() reduces them through the pure functions in the analytics namespace
 * to a summary, a ranking and the ten newest rows. The getters figures(), ranking() and newest()
 * format that stored state afresh at each call. Loads carry rising numbers, because several can be
 * under way at once and their answers may arrive in a different order.
 */
#include "screens/delivery/delivery_analytics_screen_controller.h"

#include "common/counted_noun.h"
#include "common/error_text.h"
#include "common/money.h"
#include "data/backend/supabase.h"
#include "providers/auth_provider.h"

#include <QLoggingCategory>
#include <QTimeZone>

#include <algorithm>

namespace velkaro::delivery {

namespace analytics {

namespace {

namespace colors {
// The colours are written as 0xAARRGGBB. The leading FF matters, since QColor::fromRgba takes the
// alpha from the value and a 00 there would draw nothing.
constexpr QRgb orange = 0xFFF59E0B;
constexpr QRgb blue = 0xFF3B82F6;
constexpr QRgb indigo = 0xFF4F46E5;
constexpr QRgb teal = 0xFF14B8A6;
constexpr QRgb green = 0xFF10B981;
constexpr QRgb red = 0xFFEF4444;
constexpr QRgb grey = 0xFF9CA3AF;
}  // namespace colors

// Reads a JSON number and gives 0 for a key that is missing, null or of another type, so a sum can
// add the result without a check. A number sent as text counts as 0 here.
double number(const QJsonObject& row, const char* key) {
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Missing, null and non-text values all become an empty string, which the callers test with
// isEmpty() to choose their fallback.
QString text(const QJsonObject& row, const char* key) {
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

bool isDelivered(const QJsonObject& order) {
    return text(order, "status") == QLatin1String("delivered");
}

// The statuses with a label of their own, in the order they are tested.
struct StatusLook {
    const char* status;
    // UTF-8 bytes, which statusLabel decodes with fromUtf8; the icon name beside it is plain ASCII
    // and is read as Latin-1.
    const char* label;
    QRgb color;
    const char* icon;
};
constexpr StatusLook kStatuses[] = {
    {"pending", "Ожидает", colors::orange, "schedule"},
    {"confirmed", "Принят", colors::blue, "build"},
    {"assembling", "Сборка", colors::blue, "build"},
    {"ready", "Готов", colors::indigo, "box"},
    {"courier_assigned", "Курьер назначен", colors::teal, "delivery_dining"},
    {"picked_up", "В пути", colors::teal, "truck"},
    {"delivered", "Доставлен", colors::green, "check_circle"},
    {"cancelled_by_customer", "Отменён клиентом", colors::red, "cancel"},
    {"cancelled_by_store", "Отменён магазином", colors::red, "cancel"},
    {"cancelled_by_courier", "Курьер отказался", colors::red, "cancel"},
    {"cancelled_no_courier", "Нет курьеров", colors::red, "cancel"},
};

// Looks for an exact match and gives null for a status outside the table, so each caller supplies
// its own fallback. The pointer refers to the static table and stays valid.
const StatusLook* lookOf(const QString& status) {
    for (const StatusLook& s : kStatuses)
        if (status == QLatin1String(s.status)) return &s;
    return nullptr;
}

}  // namespace

// Any period other than "week" and "month" is treated as today. With now at 2025-03-05 14:30 the
// results are "2025-03-05T00:00:00.000" for today and "2025-02-26T14:30:00.000" for the week, if
// no clock change lies between. The text carries no zone offset.
QString periodStart(const QString& period, const QDateTime& now) {
    QDateTime start;
    if (period == QLatin1String("week"))
        start = now.addSecs(-604800);
    else if (period == QLatin1String("month"))
        start = now.addSecs(-2592000);
    else
        start = QDateTime(now.date(), QTime(0, 0), now.timeZone());
    // QDateTime keeps milliseconds only, so the three further digits never apply.
    return start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// The early return avoids dividing zero by zero, and the cast to double avoids an integer
// division. One delivered order out of eight gives "12.5".
QString Summary::successRate() const {
    if (total == 0) return QStringLiteral("0");
    return QString::number(double(delivered) / total * 100.0, 'f', 1);
}

// The total counts orders of every status, while the money sums take delivered ones alone, so a
// cancelled order lowers the success rate but adds no revenue.
Summary summarize(const QJsonArray& orders) {
    Summary s;
    s.total = int(orders.size());
    for (const QJsonValue& v : orders) {
        const QJsonObject order = v.toObject();
        if (!isDelivered(order)) continue;
        ++s.delivered;
        s.revenue += number(order, "items_total");
        s.deliveryFees += number(order, "delivery_fee");
        // The commission is added to the overall sum and to exactly one of the two shares. An
        // order whose type is not "store", or has none, goes to the freelance share, so the shares
        // add up to the whole: 30 from a store order and 20 from another give 50, 30 and 20.
        const double earning = number(order, "platform_earning");
        s.platformEarning += earning;
        (text(order, "delivery_type") == QLatin1String("store") ? s.storeCommission : s.freelanceCommission) += earning;
    }
    return s;
}

QList<RankEntry> rankCouriers(const QJsonArray& orders) {
    QList<RankEntry> entries;
    // Holds positions in entries rather than pointers, because appending to the list may move its
    // elements.
    QHash<QString, qsizetype> byCourier;
    for (const QJsonValue& v : orders) {
        const QJsonObject order = v.toObject();
        if (!isDelivered(order)) continue;
        QString key = text(order, "courier_id");
        // Orders without a courier id are gathered under this one key and so appear as a single
        // entry in the ranking.
        if (key.isEmpty()) key = QStringLiteral("unknown");
        auto it = byCourier.find(key);
        if (it == byCourier.end()) {
            // The list is newest first: the first order met names the entry.
            RankEntry entry;
            entry.name = text(order.value(QLatin1String("couriers")).toObject(), "name");
            if (entry.name.isEmpty()) entry.name = QStringLiteral("Курьер");
            entry.type = text(order, "delivery_type");
            if (entry.type.isEmpty()) entry.type = QStringLiteral("freelance");
            // The size before the append is the index the new entry is about to get, so this line
            // has to come before the append.
            it = byCourier.insert(key, entries.size());
            entries << entry;
        }
        // The reference is taken after a possible append; one taken earlier could be left dangling
        // when the list grows.
        RankEntry& entry = entries[*it];
        ++entry.count;
        entry.earned += number(order, "courier_earning");
    }
    // The stable sort keeps couriers with equal counts in the order they were first met. For
    // orders of A, B, B, A both have two deliveries and A stays ahead. Sorting makes the indexes
    // in byCourier stale, so it has to follow the last lookup.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RankEntry& a, const RankEntry& b) { return a.count > b.count; });
    return entries;
}

// An unknown status is shown as its raw text instead of an empty label.
QString statusLabel(const QString& status) {
    const StatusLook* look = lookOf(status);
    return look ? QString::fromUtf8(look->label) : status;
}

// A status missing from the table still gets red when it begins with "cancelled"; the remaining
// unknown ones are grey. statusIcon makes the same split, so colour and icon agree.
QColor statusColor(const QString& status) {
    if (const StatusLook* look = lookOf(status)) return QColor::fromRgba(look->color);
    return QColor::fromRgba(status.startsWith(QLatin1String("cancelled")) ? colors::red : colors::grey);
}

QString statusIcon(const QString& status) {
    if (const StatusLook* look = lookOf(status)) return QString::fromLatin1(look->icon);
    return status.startsWith(QLatin1String("cancelled")) ? QStringLiteral("cancel") : QStringLiteral("receipt");
}

// The limits are tested from the highest down, and each is exclusive: 15000 is still "medium",
// 5000 is still "low", and zero or a negative debt gives an empty level and text.
DebtBanner debtBanner(double totalDebt) {
    if (totalDebt > 15000)
        return {QStringLiteral("high"),
                QStringLiteral("Задолженность ") + som(totalDebt) + QStringLiteral(" сом. Свяжитесь с Trivo для погашения.")};
    if (totalDebt > 5000)
        return {QStringLiteral("medium"),
                QStringLiteral("Задолженность ") + som(totalDebt) + QStringLiteral(" сом за наличные заказы.")};
    if (totalDebt > 0)
        return {QStringLiteral("low"),
                QStringLiteral("К оплате: ") + som(totalDebt) + QStringLiteral(" сом (комиссия с наличных).")};
    return {};
}

// Amounts on this screen go through here, so that they share one rounding and carry no group
// separator; the callers append the currency text themselves.
QString som(double amount) {
    MoneyFormat format;
    format.groupSeparator = QChar();
    return formatMoney(amount, format);
}

}  // namespace analytics

namespace {

Q_LOGGING_CATEGORY(lcAnalytics, "velkaro.delivery.analytics")

constexpr NounForms kOrders{u"заказ", u"заказа", u"заказов"};

// Kept out of the coroutines: this compiler cannot place a string literal's array in a coroutine frame.
PostgrestQuery periodOrdersQuery(SupabaseClient* client, const QString& warehouseId, const QString& start) {
    // The embedded couriers(name) arrives as an object inside each order, and rankCouriers reads
    // the name from it. The filters combine with AND, while the two conditions in orWhere are
    // alternatives to each other.
    PostgrestQuery query = client->from(QStringLiteral("delivery_orders")).select(QStringLiteral("*, couriers(name)"));
    // The same orders as the orders screen: the platform's freelance orders only when they carry goods.
    query.gte(QStringLiteral("created_at"), start)
        .orWhere({{QStringLiteral("delivery_type"), QStringLiteral("neq"), QStringLiteral("freelance")},
                  {QStringLiteral("items_total"), QStringLiteral("gt"), 0}})
        .eq(QStringLiteral("warehouse_id"), warehouseId)
        .order(QStringLiteral("created_at"), false, false);
    return query;
}

PostgrestQuery debtQuery(SupabaseClient* client, const QString& warehouseId) {
    return client->rpc(QStringLiteral("rpc_warehouse_debt_summary"),
                       QJsonObject{{QStringLiteral("p_warehouse_id"), warehouseId}});
}

void logDebtError(const QString& error) {
    qCDebug(lcAnalytics).noquote() << QStringLiteral("Debt summary: ") + error;
}

// The strings are taken by value because the coroutine outlives the call that starts it; the
// client is a bare pointer and has to stay valid until the task ends. A std::exception does not
// leave the coroutine: a failed orders request is reported through result.error, and the debt is
// then not requested at all.
QCoro::Task<AnalyticsLoad> fetchAnalytics(SupabaseClient* client, QString warehouseId, QString start) {
    AnalyticsLoad result;
    try {
        result.orders = (co_await periodOrdersQuery(client, warehouseId, start).execute()).toArray();
    } catch (const std::exception& e) {
        result.error = errorText(e);
        co_return result;
    }
    // The debt is a figure of its own: without it the orders' figures still show.
    try {
        const QJsonValue debt = co_await debtQuery(client, warehouseId).execute();
        // An answer of another shape leaves the debt empty, just as a failed request does, and its
        // figures then read as 0 with no banner.
        if (debt.isObject()) result.debt = debt.toObject();
    } catch (const std::exception& e) {
        logDebtError(errorText(e));
    }
    co_return result;
}

double debtValue(const QJsonObject& debt, const char* key) {
    const QJsonValue v = debt.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

}  // namespace

DeliveryAnalyticsScreenController::DeliveryAnalyticsScreenController(QObject* parent) : ScreenController(parent) {}

// Runs the first load without the screen asking for it. loadAnalytics gives up when m_container is
// null, so the container has to be set by this point.
void DeliveryAnalyticsScreenController::attached(vx::ProviderContainer*) {
    loadAnalytics();
}

QString DeliveryAnalyticsScreenController::periodCaption() const {
    if (m_period == QLatin1String("week")) return QStringLiteral("📊 За последнюю неделю");
    if (m_period == QLatin1String("month")) return QStringLiteral("📊 За последний месяц");
    return QStringLiteral("📊 За сегодня");
}

// Unknown names are ignored and leave the period as it was. The caption changes at once, while the
// figures remain those of the last applied load until the new answer comes. Choosing the current
// period again simply reloads it.
void DeliveryAnalyticsScreenController::selectPeriod(const QString& period) {
    if (period != QLatin1String("today") && period != QLatin1String("week") && period != QLatin1String("month"))
        return;
    m_period = period;
    emit changed();
    loadAnalytics();
}

void DeliveryAnalyticsScreenController::loadAnalytics() {
    if (!m_container) return;
    const std::optional<QString> warehouse = m_container->read(selectedWarehouseIdProvider);
    if (!warehouse || warehouse->isEmpty()) {
        // Never every store's orders: without a warehouse the screen shows an empty period.
        ++m_loadsStarted;
        // Taking a new number and applying an empty result directly clears the figures and makes
        // the answers of loads still under way too old to be shown.
        loaded(m_loadsStarted, AnalyticsLoad{});
        return;
    }
    // The number is captured by the callback below, which lets loaded() tell this answer from
    // those of earlier and later loads.
    const quint64 number = ++m_loadsStarted;
    m_loading = true;
    emit changed();
    tasks().run(fetchAnalytics(m_container->read(supabaseClientProvider), *warehouse,
                               analytics::periodStart(m_period, m_clock())),
                [this, number](const AnalyticsLoad& result) { loaded(number, result); });
}

// Called once per finished load. If load 2 answers before load 1, m_loadApplied becomes 2 and the
// late answer 1 is dropped. A failed load is logged and leaves the earlier figures in place.
void DeliveryAnalyticsScreenController::loaded(quint64 number, const AnalyticsLoad& result) {
    if (result.error.isEmpty() && number > m_loadApplied) {
        // Loads overlap (a period chosen, a pull); an answer older than the one shown is dropped.
        m_loadApplied = number;
        m_summary = analytics::summarize(result.orders);
        m_ranking = analytics::rankCouriers(result.orders);
        m_debt = result.debt;
        m_newest = QJsonArray();
        for (qsizetype i = 0; i < result.orders.size() && i < 10; ++i) m_newest.append(result.orders.at(i));
    } else if (!result.error.isEmpty()) {
        qCDebug(lcAnalytics).noquote() << QStringLiteral("Load analytics: ") + result.error;
    }
    // An older answer must not end the loading state while a newer load is still running. The two
    // signals below are sent even for a dropped or failed load, so that whoever waits for
    // loadEnded is released.
    if (number == m_loadsStarted) m_loading = false;
    emit changed();
    emit loadEnded();
}

// A debt that is missing reads as 0 here, so these keys are present in the map whether or not the
// debt could be loaded.
QVariantMap DeliveryAnalyticsScreenController::figures() const {
    using analytics::som;
    const analytics::Summary& s = m_summary;
    const double totalDebt = debtValue(m_debt, "total_debt");
    const analytics::DebtBanner banner = analytics::debtBanner(totalDebt);
    const QJsonValue deliveries = m_debt.value(QLatin1String("total_deliveries"));
    return {
        {QStringLiteral("total"), QString::number(s.total)},
        {QStringLiteral("delivered"), QString::number(s.delivered)},
        {QStringLiteral("successRate"), s.successRate() + QLatin1Char('%')},
        {QStringLiteral("revenue"), som(s.revenue) + QStringLiteral(" с")},
        {QStringLiteral("deliveryFees"), som(s.deliveryFees) + QStringLiteral(" с")},
        {QStringLiteral("platformEarning"), som(s.platformEarning) + QStringLiteral(" сом")},
        {QStringLiteral("storeCommission"), som(s.storeCommission) + QStringLiteral(" сом")},
        {QStringLiteral("freelanceCommission"), som(s.freelanceCommission) + QStringLiteral(" сом")},
        {QStringLiteral("bannerLevel"), banner.level},
        {QStringLiteral("bannerText"), banner.text},
        {QStringLiteral("weekDebt"), som(debtValue(m_debt, "week_debt")) + QStringLiteral(" сом")},
        {QStringLiteral("monthDebt"), som(debtValue(m_debt, "month_debt")) + QStringLiteral(" сом")},
        {QStringLiteral("totalDebt"), som(totalDebt) + QStringLiteral(" сом")},
        {QStringLiteral("totalDebtDue"), totalDebt > 0},
        {QStringLiteral("deliveries"),
         QStringLiteral("Всего доставок: ") + som(deliveries.isDouble() ? deliveries.toDouble() : 0.0)},
    };
}

// The rank is the position in the sorted list, so couriers with equal counts still get different
// numbers, such as 1 and 2.
QVariantList DeliveryAnalyticsScreenController::ranking() const {
    QVariantList out;
    int rank = 0;
    for (const analytics::RankEntry& e : m_ranking) {
        ++rank;
        const bool staff = e.type == QLatin1String("store");
        out << QVariantMap{
            {QStringLiteral("rank"), rank},
            {QStringLiteral("name"), e.name},
            {QStringLiteral("staff"), staff},
            {QStringLiteral("badge"), staff ? QStringLiteral("Штатный") : QStringLiteral("Фриланс")},
            {QStringLiteral("earned"), QStringLiteral("Заработал: ") + analytics::som(e.earned) + QStringLiteral(" сом")},
            {QStringLiteral("count"), countedNoun(e.count, kOrders)},
        };
    }
    return out;
}

QVariantList DeliveryAnalyticsScreenController::newest() const {
    QVariantList out;
    for (const QJsonValue& v : m_newest) {
        const QJsonObject order = v.toObject();
        const QString status = order.value(QLatin1String("status")).toString();
        const QJsonValue kind = order.value(QLatin1String("delivery_type"));
        const bool staff = kind.toString() == QLatin1String("store");
        QString badge;
        // An order without a delivery type keeps an empty badge and is not counted as freelance
        // here, unlike in summarize().
        if (kind.isString()) badge = staff ? QStringLiteral("Штат") : QStringLiteral("Фри");
        const QJsonValue earning = order.value(QLatin1String("platform_earning"));
        const QJsonValue total = order.value(QLatin1String("total"));
        // The commission text is filled for delivered orders and left empty for the rest, while
        // the total is given for any status and reads as 0 when absent.
        out << QVariantMap{
            {QStringLiteral("id"), order.value(QLatin1String("id")).toString()},
            {QStringLiteral("number"), order.value(QLatin1String("order_number")).toString()},
            {QStringLiteral("badge"), badge},
            {QStringLiteral("staff"), staff},
            {QStringLiteral("statusLabel"), analytics::statusLabel(status)},
            {QStringLiteral("statusColor"), analytics::statusColor(status)},
            {QStringLiteral("statusIcon"), analytics::statusIcon(status)},
            {QStringLiteral("trivo"), status == QLatin1String("delivered")
                                          ? QStringLiteral("Trivo: ") +
                                                analytics::som(earning.isDouble() ? earning.toDouble() : 0.0) +
                                                QStringLiteral("с")
                                          : QString()},
            {QStringLiteral("total"), analytics::som(total.isDouble() ? total.toDouble() : 0.0) + QStringLiteral(" с")},
        };
    }
    return out;
}

}  // namespace velkaro::delivery
