/*
 * Supplies a Supabase client that never needs a server. makeDemoClient replaces the client's
 * transport with respond, which looks at the request's path and method and returns canned JSON, an
 * empty list or a network error. The options decide which tables have rows and which requests
 * stall. The builder functions produce the rows, with times counted back from the present so the
 * data keeps its age. Nothing is stored between requests, so a write never changes a later read.
 * The checks in respond run from top to bottom and some rely on an earlier one having taken the
 * narrower case.
 */
#include "demo_backend.h"

#include "demo_data.h"

#include <qcorotimer.h>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>

#include <chrono>
#include <tuple>
#include <cmath>

namespace velkaro::screens {

namespace {

// Wraps a value as a successful JSON reply. The body has to be an object, an array, a bool or
// null; a bare number or string would come out empty.
HttpResponse answer(const QJsonValue& body) {
    HttpResponse response;
    response.status = 200;
    response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    // QJsonDocument can hold only an object or an array at the top level, so a bare bool or null
    // is written out by hand.
    if (body.isBool())
        response.body = body.toBool() ? "true" : "false";
    else if (body.isNull())
        response.body = "null";
    else
        response.body = QJsonDocument::fromVariant(body.toVariant()).toJson(QJsonDocument::Compact);
    return response;
}

// Reports a failed connection through networkError and sets no status, so the caller sees an
// unreachable backend and not an HTTP error reply.
HttpResponse offline() {
    HttpResponse response;
    response.networkError = QStringLiteral("offline demo");
    return response;
}

// The number n yields both the id and the order number: "41" becomes "do-41" and "1041". Empty
// transport and note arguments leave their keys out of the object, while an empty customer is sent
// as an explicit null.
QJsonObject demoOrder(const QString& n, const QString& status, const QString& requested, const QString& approved,
                      const QString& payment, double itemsTotal, const QString& customer, const QString& note,
                      int goods, const QDateTime& created) {
    static const QStringList names{QStringLiteral("Молоко «Бишкек Сүт» 1 л"), QStringLiteral("Хлеб белый"),
                                   QStringLiteral("Сыр «Российский» 0,5 кг"), QStringLiteral("Яблоки зелёные"),
                                   QStringLiteral("Кофе молотый 250 г")};
    QJsonArray items;
    // Names repeat after five goods. Quantities go 1, 2, 1, 2.7, 1, so an order with at least four
    // goods shows a fractional amount. Line totals are 95, 190, 285 and so on, and are independent
    // of itemsTotal.
    for (int i = 0; i < goods; ++i) {
        // Stays an empty array on most lines. Only the first line of an order with more than two
        // goods gets the two modifiers.
        QJsonArray modifiers;
        if (i == 0 && goods > 2)
            modifiers = {QJsonObject{{"modifier_name", QStringLiteral("Без лактозы")}},
                         QJsonObject{{"modifier_name", QStringLiteral("В пакет")}}};
        items.append(QJsonObject{{"order_id", "do-" + n}, {"name", names[i % names.size()]},
                                 {"quantity", i == 3 ? 2.7 : 1 + i % 2}, {"total", 95.0 * (i + 1)},
                                 {"delivery_order_item_modifiers", modifiers}});
    }
    // The time is converted to UTC first, so the ISO text ends in "Z" and does not depend on the
    // machine's time zone.
    QJsonObject order{{"id", "do-" + n}, {"warehouse_id", "wh-1"}, {"order_number", "10" + n},
                      {"status", status}, {"delivery_type", "store"}, {"items_total", itemsTotal},
                      {"delivery_fee", 150}, {"payment_method", payment},
                      {"delivery_address", QStringLiteral("ул. Киевская, 95, кв. 12")},
                      {"created_at", created.toUTC().toString(Qt::ISODate)},
                      {"customers", customer.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                       : QJsonValue(QJsonObject{{"name", customer},
                                                                                {"phone", "+996 555 200 301"}})},
                      {"delivery_order_items", items}};
    // These keys are absent, not null or empty, when there is no value, so a reader must cope with
    // a missing key.
    if (!requested.isEmpty()) order.insert("requested_transport", requested);
    if (!approved.isEmpty()) order.insert("approved_transport", approved);
    if (!note.isEmpty()) order.insert("customer_note", note);
    return order;
}

// The warehouse's orders in every status the screen shows, newest first.
QJsonArray demoDeliveryOrders(const QDateTime& now) {
    // Minutes before now, so the orders look equally fresh whenever the demo is run.
    const auto at = [&now](int minutes) { return now.addSecs(-60 * minutes); };
    // Nothing sorts this list: newest first holds only while the minutes rise from entry to entry,
    // from 6 up to 4320 (three days). A new order has to go in at its place by age.
    return {
        demoOrder("41", "confirmed", "bicycle", "car", "transfer", 860, QStringLiteral("Тимур"),
                  QStringLiteral("Позвонить за 10 минут"), 2, at(6)),
        demoOrder("39", "payment_verified", "motorcycle", "motorcycle", "cash", 2140, QString(), {}, 5, at(12)),
        demoOrder("37", "assembling", "truck", "car", "cash", 1250, QStringLiteral("Айгуль"),
                  QStringLiteral("Без лука, пожалуйста"), 3, at(20)),
        demoOrder("36", "ready", "car", {}, "card", 990, QStringLiteral("Нурлан"), {}, 1, at(31)),
        demoOrder("34", "picked_up", "car", "truck", "transfer", 1580, QStringLiteral("Айжан"), {}, 2, at(55)),
        demoOrder("33", "arrived", "scooter", {}, "cash", 310, QStringLiteral("Бакыт"), {}, 1, at(70)),
        demoOrder("32", "delivered", "car", {}, "cash", 2480, QStringLiteral("Эрлан"), {}, 3, at(180)),
        demoOrder("31", "cancelled_by_customer", {}, {}, "transfer", 540, QStringLiteral("Нуриза"), {}, 1, at(300)),
        demoOrder("30", "cancelled_by_customer_late", {}, {}, "cash", 1120, QString(), {}, 5, at(480)),
        demoOrder("29", "cancelled_by_store", {}, {}, "cash", 780, QStringLiteral("Тимур"), {}, 2, at(1440)),
        demoOrder("28", "cancelled_by_courier", "car", {}, "transfer", 1450, QStringLiteral("Айгуль"), {}, 4,
                  at(2880)),
        demoOrder("27", "cancelled_no_courier", "truck", {}, "cash", 260, QStringLiteral("Бакыт"), {}, 1, at(4320)),
    };
}

// The warehouse a request filters on ("warehouse_id=eq.<id>"), so the demo's couriers are its own.
QString filteredWarehouse(const HttpRequest& request) {
    // "eq.w-2" gives "w-2". A request with no such filter, or with another operator, falls back to
    // the fixed warehouse.
    const QString value = QUrlQuery(request.url).queryItemValue(QStringLiteral("warehouse_id"), QUrl::FullyDecoded);
    return value.startsWith(QLatin1String("eq.")) ? value.mid(3) : QStringLiteral("wh-1");
}

QJsonObject demoCourier(const QString& n, const QString& name, const QString& phone, const QString& transport,
                        bool active, bool online, const QString& type, const QString& warehouse) {
    QJsonObject courier{{"id", "cr-" + n}, {"name", name}, {"phone", phone}, {"transport_type", transport},
                        {"is_active", active}, {"is_online", online}, {"courier_type", type}};
    // Always present, as null for a courier who belongs to no warehouse, which is how the
    // freelancer is sent.
    courier.insert("warehouse_id", warehouse.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(warehouse));
    return courier;
}

// Links of the warehouse with their couriers: one of its own staff couriers and a freelancer.
QJsonArray demoCourierLinks(const QString& warehouse) {
    // The courier is embedded in the link under "couriers". The first one is also returned by
    // demoOwnCouriers with the same id and values, so the two copies must be changed together.
    return {
        QJsonObject{{"courier_id", "cr-1"}, {"warehouse_id", warehouse}, {"is_active", true},
                    {"couriers", demoCourier("1", QStringLiteral("Айбек"), QStringLiteral("+996555301402"),
                                             "bicycle", true, true, "store", warehouse)}},
        QJsonObject{{"courier_id", "cr-4"}, {"warehouse_id", warehouse}, {"is_active", true},
                    {"couriers", demoCourier("4", QStringLiteral("Нурбек"), QStringLiteral("+996555877120"),
                                             "scooter", true, true, "freelance", {})}},
    };
}

// The warehouse's own couriers, newest first (the linked one among them is listed once).
QJsonArray demoOwnCouriers(const QString& warehouse) {
    // The three rows cover an inactive courier, an active one who is offline and an active one who
    // is online.
    return {
        demoCourier("3", QStringLiteral("Марат"), QStringLiteral("+996777560914"), "motorcycle", false, false, "store",
                    warehouse),
        demoCourier("2", QStringLiteral("Эрлан"), QStringLiteral("+996700118233"), "truck", true, false, "store",
                    warehouse),
        demoCourier("1", QStringLiteral("Айбек"), QStringLiteral("+996555301402"), "bicycle", true, true, "store",
                    warehouse),
    };
}

QJsonArray demoInvitations(const QDateTime& now) {
    // Status is a QJsonValue and not a string so that an invitation can carry null, as the second
    // one does.
    const auto invitation = [&now](const QString& n, const QString& phone, const QJsonValue& status, int hours) {
        return QJsonObject{{"id", "ci-" + n}, {"phone", phone}, {"status", status},
                           {"created_at", now.addSecs(-3600 * hours).toUTC().toString(Qt::ISODate)}};
    };
    // Ages are in hours and rise down the list, 3, 30, 360 and 600, which keeps the newest first.
    return {invitation("1", QStringLiteral("+996555412233"), QStringLiteral("pending"), 3),
            invitation("2", QStringLiteral("+996700990011"), QJsonValue::Null, 30),
            invitation("3", QStringLiteral("+996555877120"), QStringLiteral("accepted"), 24 * 15),
            invitation("4", QStringLiteral("+996777000555"), QStringLiteral("declined"), 24 * 25)};
}

// A month of the warehouse's orders as the analytics reads them, newest first.
QJsonArray demoAnalyticsOrders(const QDateTime& now) {
    // Repeats every eight orders, five of them delivered, so completed, running and cancelled
    // orders are mixed through the whole period.
    static const QStringList statuses{QStringLiteral("delivered"), QStringLiteral("delivered"),
                                      QStringLiteral("picked_up"), QStringLiteral("delivered"),
                                      QStringLiteral("cancelled_by_customer"), QStringLiteral("delivered"),
                                      QStringLiteral("assembling"), QStringLiteral("delivered")};
    // The empty fourth entry stands for an order without a courier.
    static const QStringList couriers{QStringLiteral("Айбек"), QStringLiteral("Нурбек"), QStringLiteral("Эрлан"),
                                      QString()};
    QJsonArray orders;
    // Orders are 19 hours apart starting one hour ago, so the last one (i = 35) is 666 hours old,
    // just under 28 days.
    for (int i = 0; i < 36; ++i) {
        const QString status = statuses[i % statuses.size()];
        // True for i = 1, 5, 9 and so on, the same orders that get the second courier, since both
        // patterns repeat every four.
        const bool freelance = i % 4 == 1;
        // Spreads the amounts between 700 and 3299 without a random generator, so each run shows
        // the same figures: i = 1 gives 1079 and i = 7 gives 753.
        const double items = 700 + (i * 379) % 2600;
        const double fee = 100 + (i % 3) * 50;
        // For i = 1, with items at 1079 and a fee of 150, the total is 1229, the platform earns 10
        // percent rounded to 108, and the courier gets 120. Orders that are not freelance use 15
        // percent.
        QJsonObject order{{"id", QStringLiteral("an-%1").arg(i)}, {"order_number", QString::number(1100 - i)},
                          {"status", status}, {"items_total", items}, {"delivery_fee", fee}, {"total", items + fee},
                          {"platform_earning", std::round(items * (freelance ? 0.10 : 0.15))},
                          {"courier_earning", fee * 0.8},
                          {"created_at", now.addSecs(-3600 * (1 + i * 19)).toUTC().toString(Qt::ISODate)}};
        // Orders 4, 13, 22 and 31 have no delivery_type at all. Order 13 is a freelance one and
        // still uses the 10 percent rate.
        if (i % 9 != 4) order.insert("delivery_type", freelance ? "freelance" : "store");
        const QString courier = couriers[i % couriers.size()];
        // Without a courier both the id and the embedded object are left out. Otherwise the id is
        // the position in the list plus one, so i = 5 gives "cr-2".
        if (!courier.isEmpty()) {
            order.insert("courier_id", "cr-" + QString::number(i % couriers.size() + 1));
            order.insert("couriers", QJsonObject{{"name", courier}});
        }
        orders.append(order);
    }
    return orders;
}

// The demo warehouse's zones, one of each kind, the region one switched off.
QJsonArray demoDeliveryZones() {
    // Points are latitude first, then longitude, and the first point is not repeated at the end to
    // close the outline.
    const QJsonArray centre{QJsonArray{42.880, 74.580}, QJsonArray{42.885, 74.620}, QJsonArray{42.860, 74.625},
                            QJsonArray{42.858, 74.585}};
    // Each kind carries its own shape keys: polygon_points, geo_name or radius_km, and none for
    // the region. Some zones also leave out free_delivery_from or min_order_amount, so both have
    // to be treated as optional. Priorities fall from 6 to 2 in list order.
    return {
        QJsonObject{{"id", "dz-1"}, {"zone_type", "polygon"}, {"name", "Центр"}, {"polygon_points", centre},
                    {"delivery_fee", 100}, {"free_delivery_from", 500}, {"min_order_amount", 0},
                    {"estimated_minutes", 45}, {"priority", 6}, {"is_active", true}},
        QJsonObject{{"id", "dz-2"}, {"zone_type", "city"}, {"name", "г. Бишкек"}, {"geo_name", "Бишкек"},
                    {"delivery_fee", 150}, {"free_delivery_from", 1000}, {"min_order_amount", 200},
                    {"estimated_minutes", 90}, {"priority", 5}, {"is_active", true}},
        QJsonObject{{"id", "dz-3"}, {"zone_type", "radius"}, {"name", "Рядом со складом"}, {"radius_km", 3},
                    {"delivery_fee", 0}, {"estimated_minutes", 30}, {"priority", 4}, {"is_active", true}},
        QJsonObject{{"id", "dz-4"}, {"zone_type", "region"}, {"name", "Чуйская область"}, {"delivery_fee", 250},
                    {"free_delivery_from", 3000}, {"min_order_amount", 500}, {"estimated_minutes", 180},
                    {"priority", 3}, {"is_active", false}},
        QJsonObject{{"id", "dz-5"}, {"zone_type", "country"}, {"name", "Вся Кыргызская Республика 🇰🇬"},
                    {"geo_name", "KG"}, {"delivery_fee", 300}, {"min_order_amount", 1000},
                    {"estimated_minutes", 1440}, {"priority", 2}, {"is_active", true}},
    };
}

// The served areas: Bishkek and its suburbs as a polygon, Kant as a circle east of it.
QJsonArray demoEcosystemZones() {
    const QJsonArray bishkek{QJsonArray{42.95, 74.45}, QJsonArray{42.96, 74.60}, QJsonArray{42.93, 74.72},
                             QJsonArray{42.84, 74.75}, QJsonArray{42.78, 74.68}, QJsonArray{42.79, 74.50},
                             QJsonArray{42.85, 74.43}};
    // The first area has an outline as well as a centre, the second only a centre and a radius, so
    // a reader has to handle both shapes.
    return {
        QJsonObject{{"id", "ez-1"}, {"name", "Бишкек и пригороды"}, {"polygon_points", bishkek},
                    {"center_lat", 42.8746}, {"center_lng", 74.5698}, {"is_active", true}},
        QJsonObject{{"id", "ez-2"}, {"name", "Кант"}, {"center_lat", 42.8917}, {"center_lng", 74.8514},
                    {"radius_km", 6}, {"is_active", true}},
    };
}

// The main warehouse's storefront: its delivery switched on, place, description, pictures and hours.
QJsonObject demoDeliverySettings(const DemoBackendOptions& options) {
    // A single object, not a list of rows. The opening time has seconds and the closing time does
    // not, so parsing must accept both forms. The coordinates equal those respond gives for the
    // warehouse itself and should be changed together with them.
    QJsonObject row{{"id", "ds-1"},
                    {"warehouse_id", "w-1"},
                    {"is_active", true},
                    {"delivery_radius_km", 3},
                    {"latitude", 42.8765},
                    {"longitude", 74.6040},
                    {"description", QStringLiteral("Продукты и хозтовары с доставкой за 40 минут")},
                    {"use_trivo_couriers", true},
                    {"work_start", "09:00:00"},
                    {"work_end", "21:30"},
                    {"is_24h", options.storefrontAllDay}};
    // Without a picture in the options the key is missing, which is different from an empty
    // address.
    if (!options.storefrontLogo.isEmpty()) row.insert("logo_url", options.storefrontLogo);
    if (!options.storefrontBanner.isEmpty()) row.insert("banner_url", options.storefrontBanner);
    return row;
}

// The marketplace's store kinds, largest sort order first; one with an icon key the app does not know.
QJsonArray demoStoreCategories() {
    // The ids "grocery", "home" and "cafe" are also used by respond as the warehouse's chosen
    // kinds, so renaming one here means renaming it there.
    const QList<std::tuple<const char*, QString, const char*>> kinds{
        {"grocery", QStringLiteral("Продукты"), "grocery"},   {"food", QStringLiteral("Готовая еда"), "food"},
        {"cafe", QStringLiteral("Кафе"), "cafe"},             {"pharmacy", QStringLiteral("Аптека"), "pharmacy"},
        {"home", QStringLiteral("Для дома"), "home"},         {"tech", QStringLiteral("Электроника"), "tech"},
        {"flowers", QStringLiteral("Цветы"), "flowers"},      {"pets", QStringLiteral("Зоотовары"), "pets"},
        {"gifts", QStringLiteral("Подарки"), "gifts"},
    };
    QJsonArray out;
    // Nine kinds start at 90 and go down by 10 to 10, so the list order is the sort order and a
    // kind added anywhere keeps it so.
    int order = int(kinds.size()) * 10;
    for (const auto& [id, name, icon] : kinds) {
        out.append(QJsonObject{{"id", id}, {"name", name}, {"icon", icon}, {"sort_order", order}});
        order -= 10;
    }
    return out;
}

// Both parameters are taken by value because this is a coroutine: it can be suspended for minutes,
// and references to the caller's objects could dangle by then.
QCoro::Task<HttpResponse> respond(HttpRequest request, DemoBackendOptions options) {
    const QString path = request.url.path();
    // Remote procedure calls are matched before this flag is used, because they are answered
    // whatever their method is.
    const bool read = request.method == "GET" || request.method == "HEAD";
    if (path.endsWith(QLatin1String("/rpc/sign_in_owner")) ||
        path.endsWith(QLatin1String("/rpc/sign_in_employee"))) {
        // A hang is a two-minute wait, long enough to show the busy state. The request then goes
        // on and gets the same answer as without the option.
        if (options.signInHangs) {
            co_await QCoro::sleepFor(std::chrono::minutes(2));
        }
        co_return answer(QJsonValue::Null);  // wrong login or password
    }
    if (path.endsWith(QLatin1String("/rpc/is_login_taken"))) co_return answer(false);
    if (path.endsWith(QLatin1String("/rpc/role_has_pin"))) co_return answer(true);
    // Follows the same option as the order list, so a demo without delivery orders shows no debt
    // either. Zeros are sent in place of an error.
    if (path.endsWith(QLatin1String("/rpc/rpc_warehouse_debt_summary"))) {
        co_return answer(options.deliveryOrders
                             ? QJsonObject{{"week_debt", 2140}, {"month_debt", 9870}, {"total_debt", 17250.4},
                                           {"total_deliveries", 214}}
                             : QJsonObject{{"week_debt", 0}, {"month_debt", 0}, {"total_debt", 0},
                                           {"total_deliveries", 0}});
    }
    if (path.endsWith(QLatin1String("/rpc/rpc_invite_store_courier"))) {
        if (options.inviteHangs) co_await QCoro::sleepFor(std::chrono::minutes(2));
        co_return answer(QJsonObject{{"action", "CREATED"}, {"courier_name", QStringLiteral("Азамат")}});
    }
    // Catches every procedure not matched above, so an answer for a new one has to be placed
    // before this line.
    if (path.contains(QLatin1String("/rpc/"))) co_return offline();  // e.g. the session renewal
    // Only delays the status change. After the wait the PATCH reaches the check for writes below
    // and fails as offline, so the step never succeeds.
    if (path.endsWith(QLatin1String("/delivery_orders")) && request.method == "PATCH" &&
        options.deliveryStepHangs) {
        co_await QCoro::sleepFor(std::chrono::minutes(2));
    }
    // Applies to every storage request, whatever its method; an upload then fails at the next
    // check.
    if (path.contains(QLatin1String("/storage/")) && options.uploadHangs)
        co_await QCoro::sleepFor(std::chrono::minutes(2));
    // From here on only GET and HEAD remain, so the table checks below need not look at the
    // method.
    if (!read) co_return offline();                                  // writes wait for a connection
    // With the option off the reply is a successful empty list, so the screen shows its empty
    // state and not a connection error. The other tables with an on/off option work the same way.
    if (path.endsWith(QLatin1String("/courier_warehouse")))
        co_return answer(options.couriers ? demoCourierLinks(filteredWarehouse(request)) : QJsonArray());
    if (path.endsWith(QLatin1String("/couriers")))
        co_return answer(options.couriers ? demoOwnCouriers(filteredWarehouse(request)) : QJsonArray());
    if (path.endsWith(QLatin1String("/courier_invitations")))
        co_return answer(options.couriers ? demoInvitations(QDateTime::currentDateTime()) : QJsonArray());
    // The analytics asks with the courier's name embedded.
    if (path.endsWith(QLatin1String("/delivery_orders")) &&
        QUrlQuery(request.url).queryItemValue(QStringLiteral("select")).contains(QLatin1String("couriers")))
        co_return answer(options.deliveryOrders ? demoAnalyticsOrders(QDateTime::currentDateTime()) : QJsonArray());
    // Has to come after the analytics check, which matches the same path and tells itself apart by
    // the embedded courier; placed first, this would take those requests too.
    if (path.endsWith(QLatin1String("/delivery_orders")))
        co_return answer(options.deliveryOrders ? demoDeliveryOrders(QDateTime::currentDateTime()) : QJsonArray());
    if (path.endsWith(QLatin1String("/delivery_zones")))
        co_return answer(options.deliveryZones ? demoDeliveryZones() : QJsonArray());
    if (path.endsWith(QLatin1String("/ecosystem_zones"))) {
        // Lets this one read fail while the warehouse's own zones still load.
        if (options.ecosystemZonesFail) co_return offline();
        co_return answer(demoEcosystemZones());
    }
    if (path.endsWith(QLatin1String("/employees")))
        co_return answer(options.staff ? demoEmployees() : QJsonArray());
    // Tested before the kitchen variant on the same path, so when both options are set the
    // storefront's two kinds win.
    if (path.endsWith(QLatin1String("/warehouse_store_categories")) && options.storefrontKinds)
        co_return answer(QJsonArray{QJsonObject{{"store_category_id", "grocery"}},
                                    QJsonObject{{"store_category_id", "home"}}});
    if (path.endsWith(QLatin1String("/warehouse_store_categories")))
        co_return answer(options.kitchen ? QJsonArray{QJsonObject{{"store_category_id", "cafe"}}}
                                         : QJsonArray());
    if (path.endsWith(QLatin1String("/delivery_settings"))) co_return answer(demoDeliverySettings(options));
    // The slash matters: "/warehouse_store_categories" ends in "_store_categories" and so does not
    // match here.
    if (path.endsWith(QLatin1String("/store_categories"))) co_return answer(demoStoreCategories());
    // The delivery settings read the warehouse's address and place.
    if (path.endsWith(QLatin1String("/warehouses")) &&
        QUrlQuery(request.url).queryItemValue(QStringLiteral("select")).contains(QLatin1String("latitude")))
        co_return answer(QJsonObject{{"address", QStringLiteral("проспект Чуй, 155")},
                                     {"latitude", 42.8765},
                                     {"longitude", 74.6040}});
    if (path.endsWith(QLatin1String("/service_requests")))
        co_return answer(options.serviceRequests ? demoServiceRequests(QDateTime::currentDateTime()) : QJsonArray());
    if (path.endsWith(QLatin1String("/clients"))) co_return answer(options.clients ? demoClients() : QJsonArray());
    // Shares the staff option with the employees above, so people and their roles appear or
    // disappear together.
    if (path.endsWith(QLatin1String("/roles"))) co_return answer(options.staff ? demoRoles() : QJsonArray());
    // Other tables are read from the demo database, as when the backend cannot be reached.
    co_return offline();
}

}  // namespace

// The caller owns the client. Options are fixed at this point: changing the caller's copy later
// has no effect on replies.
std::unique_ptr<SupabaseClient> makeDemoClient(DemoBackendOptions options) {
    // A closed local port: the realtime socket is refused at once.
    auto client = std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://127.0.0.1:9")),
                                                   QStringLiteral("demo-public-key"));
    // The lambda keeps its own copy of the options and hands a fresh one to each request, so
    // requests that are waiting at the same time do not share state.
    client->setTransport([options](HttpRequest request) { return respond(std::move(request), options); });
    return client;
}

}  // namespace velkaro::screens
