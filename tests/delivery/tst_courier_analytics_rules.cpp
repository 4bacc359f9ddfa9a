// The texts and rules of the courier and analytics screens that need no backend: the invite number,
// the answer's message, the invitation date, the courier card's fields, the period starts, the summary
// and ranking rules, the status table and the debt banner's levels.

#include "screens/delivery/courier_management_screen_controller.h"
#include "screens/delivery/delivery_analytics_screen_controller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace velkaro::delivery;

// Checks the pure functions behind the courier and analytics screens by feeding them literal
// strings, JSON and dates and comparing the exact results. Qt Test runs each private slot as a
// separate test. A slot whose name ends in _data runs first and fills a table, and its partner
// then runs once per row, fetching columns by the names and types declared there. The slots share
// no state, so their order does not matter. The Russian texts are compared whole, so changing a
// word, an emoji or a space on the screens means changing it here too.
class TstCourierAnalyticsRules : public QObject {
    Q_OBJECT

private slots:
    // An empty "sent" means the number is refused. Blanks are removed before the length is
    // checked, and what remains gets the +996 prefix.
    void invitePhone_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("nine digits with blanks") << "555 123 456" << "+996555123456";
        QTest::newRow("eight digits") << "12345678" << "";
        // Eleven characters as typed but eight once the blanks are gone, so the check must come
        // after the removal.
        QTest::newRow("eight after blanks") << " 1234 5678 " << "";
        // Only eight digits, yet accepted: the three hyphens count towards the length, and they
        // stay in the result.
        QTest::newRow("other characters pass") << "555-12-34-5" << "+996555-12-34-5";
    }
    void invitePhone() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // The qualification is needed because inside this slot the plain name would find the slot
        // itself, not the function under test.
        QCOMPARE(velkaro::delivery::invitePhone(typed), sent);
    }

    void inviteMessages() {
        QCOMPARE(inviteMessage({{"action", "ALREADY_LINKED"}, {"courier_name", "Бакыт"}}),
                 "Бакыт уже привязан к вашему складу");
        QCOMPARE(inviteMessage({{"action", "EXISTING_FREELANCER"}, {"courier_name", "Бакыт"}}),
                 "Бакыт привязан к вашему складу ✓");
        QCOMPARE(inviteMessage({{"action", "CREATED"}, {"courier_name", "Азамат"}}), "Азамат добавлен и привязан ✓");
        // An empty answer takes both defaults: the name becomes "Курьер" and the missing action
        // reads like CREATED.
        QCOMPARE(inviteMessage({}), "Курьер добавлен и привязан ✓");
        // A null name falls back like a missing one, while an action without a text of its own
        // gets the plain "linked" wording, without "добавлен".
        QCOMPARE(inviteMessage({{"courier_name", QJsonValue::Null}, {"action", "EXISTING"}}),
                 "Курьер привязан к вашему складу ✓");
    }

    void invitationDate() {
        const QDateTime local(QDate(2025, 3, 5), QTime(9, 7));
        // The ISO text carries no offset, so it is read as local time. The hour is shown without a
        // leading zero, the minutes with one: 9:07.
        QCOMPARE(formatInvitationDate(local.toString(Qt::ISODate)), "05.03.2025 9:07");
        // As the backend writes it, with an offset: shown in local time.
        QCOMPARE(formatInvitationDate(local.toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz") + "+00"), "05.03.2025 9:07");
        QCOMPARE(formatInvitationDate(""), "");
        // Text that does not parse as a date is shown unchanged rather than dropped.
        QCOMPARE(formatInvitationDate("вчера"), "вчера");
    }

    // The card's defaults for missing fields and which couriers the store may switch.
    void courierCards() {
        const QVariantMap bare = courierCard(QJsonObject{{"id", "c1"}}, "w1");
        QCOMPARE(bare.value("details").toString(), "⚡ Электровелосипед • Активен");
        QCOMPARE(bare.value("transportIcon").toString(), "electric_bike");
        QCOMPARE(bare.value("online").toBool(), false);
        QCOMPARE(bare.value("staff").toBool(), false);
        QCOMPARE(bare.value("switchable").toBool(), false);
        // The warehouse_id equals the second argument, which makes this courier switchable even
        // though he is inactive; the bare card above has no warehouse and is not.
        const QVariantMap own = courierCard(QJsonObject{{"id", "c2"}, {"transport_type", "motorcycle"},
                                                        {"is_active", false}, {"courier_type", "store"},
                                                        {"warehouse_id", "w1"}, {"is_online", true}},
                                            "w1");
        QCOMPARE(own.value("details").toString(), "🛵 Муравей • Отключён");
        QVERIFY(own.value("switchable").toBool() && own.value("staff").toBool() && own.value("online").toBool());
        // An unknown transport type appears as its raw code, with no emoji before it.
        QCOMPARE(courierCard(QJsonObject{{"transport_type", "camel"}}, "w1").value("details").toString(),
                 "camel • Активен");
        QCOMPARE(courierCard(QJsonObject{{"transport_type", "truck"}}, "").value("transportIcon").toString(), "truck");
        // No warehouse: nothing is the store's own.
        QVERIFY(!courierCard(QJsonObject{{"warehouse_id", ""}}, "").value("switchable").toBool());
    }

    // Linked couriers come first, then the store's own ones whose id has not appeared yet. Links
    // with a null or missing courier are skipped, so four links and two own entries give a, b, c.
    void mergedCouriers() {
        const QJsonArray links{QJsonObject{{"couriers", QJsonObject{{"id", "a"}}}}, QJsonObject{{"couriers", QJsonValue::Null}},
                               QJsonObject{}, QJsonObject{{"couriers", QJsonObject{{"id", "b"}}}}};
        const QJsonArray own{QJsonObject{{"id", "c"}}, QJsonObject{{"id", "a"}, {"name", "own copy"}}};
        const QJsonArray merged = mergeCouriers(links, own);
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged[0].toObject().value("id").toString(), "a");
        QVERIFY(!merged[0].toObject().contains("name"));  // in the place of his link
        QCOMPARE(merged[1].toObject().value("id").toString(), "b");
        QCOMPARE(merged[2].toObject().value("id").toString(), "c");
    }

    void periodStarts() {
        // The current time is passed in, so the expected strings do not depend on the day the test
        // runs.
        const QDateTime now(QDate(2025, 3, 12), QTime(10, 0, 5, 42));
        QCOMPARE(analytics::periodStart("today", now), "2025-03-12T00:00:00.000");
        QCOMPARE(analytics::periodStart("week", now), "2025-03-05T10:00:05.042");
        // A month is thirty days back, not a calendar month: 12 March 2025 gives 10 February, with
        // the time of day kept. Only "today" goes back to midnight.
        QCOMPARE(analytics::periodStart("month", now), "2025-02-10T10:00:05.042");
    }

    void summaryRules() {
        const QJsonArray orders{
            QJsonObject{{"status", "delivered"}, {"items_total", 100}, {"delivery_fee", 50}, {"platform_earning", 15},
                        {"delivery_type", "store"}},
            QJsonObject{{"status", "delivered"}, {"items_total", 200}, {"platform_earning", 10}},
            QJsonObject{{"status", "cancelled_by_store"}, {"items_total", 999}, {"platform_earning", 99},
                        {"delivery_type", "store"}},
        };
        // Only delivered orders bring money: 100 + 200 = 300, leaving out the cancelled 999. The
        // second order has no fee, which adds nothing, and no delivery type, which puts its 10
        // under freelance commission.
        const analytics::Summary s = analytics::summarize(orders);
        QCOMPARE(s.total, 3);
        QCOMPARE(s.delivered, 2);
        // The cancelled order still counts in the total, so the rate is 2 of 3, rounded to one
        // decimal.
        QCOMPARE(s.successRate(), "66.7");
        QCOMPARE(s.revenue, 300.0);
        QCOMPARE(s.deliveryFees, 50.0);
        QCOMPARE(s.storeCommission, 15.0);
        QCOMPARE(s.freelanceCommission, 10.0);
        // With no orders the rate is a plain "0", not "0.0" or the result of dividing by zero.
        QCOMPARE(analytics::summarize({}).successRate(), "0");
    }

    void ranking() {
        const QJsonArray orders{
            QJsonObject{{"status", "delivered"}, {"courier_id", "x"}, {"couriers", QJsonObject{{"name", "Новое имя"}}},
                        {"delivery_type", "store"}, {"courier_earning", 40}},
            QJsonObject{{"status", "delivered"}, {"courier_earning", 10}},
            QJsonObject{{"status", "delivered"}, {"courier_id", "x"}, {"couriers", QJsonObject{{"name", "Старое"}}},
                        {"courier_earning", 35}},
            QJsonObject{{"status", "picked_up"}, {"courier_id", "y"}},
        };
        // Courier x gathers two deliveries and 40 + 35 = 75, keeping the name and type from his
        // first row. The order without a courier id still ranks, under the default name and type.
        // Courier y is absent because his order is only picked up.
        const QList<analytics::RankEntry> ranked = analytics::rankCouriers(orders);
        // A failed QCOMPARE leaves the slot, so the size check also protects the indexing below.
        QCOMPARE(ranked.size(), 2);
        QCOMPARE(ranked[0].name, "Новое имя");
        QCOMPARE(ranked[0].type, "store");
        QCOMPARE(ranked[0].count, 2);
        QCOMPARE(ranked[0].earned, 75.0);
        QCOMPARE(ranked[1].name, "Курьер");
        QCOMPARE(ranked[1].type, "freelance");
    }

    void statusTable_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("color");
        QTest::newRow("pending") << "pending" << "Ожидает" << "schedule" << QColor(0xF59E0B);
        QTest::newRow("assembling") << "assembling" << "Сборка" << "build" << QColor(0x3B82F6);
        QTest::newRow("ready") << "ready" << "Готов" << "box" << QColor(0x4F46E5);
        QTest::newRow("picked up") << "picked_up" << "В пути" << "truck" << QColor(0x14B8A6);
        QTest::newRow("delivered") << "delivered" << "Доставлен" << "check_circle" << QColor(0x10B981);
        QTest::newRow("no courier") << "cancelled_no_courier" << "Нет курьеров" << "cancel" << QColor(0xEF4444);
        // A cancelled status without its own label shows the raw code but keeps the cancel icon
        // and red colour.
        QTest::newRow("other cancelled") << "cancelled_by_admin" << "cancelled_by_admin" << "cancel" << QColor(0xEF4444);
        // Any other unknown status also shows its raw code, with the neutral receipt icon and
        // grey.
        QTest::newRow("unknown") << "arrived" << "arrived" << "receipt" << QColor(0x9CA3AF);
        QTest::newRow("missing") << "" << "" << "receipt" << QColor(0x9CA3AF);
    }
    void statusTable() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QFETCH(QColor, color);
        QCOMPARE(analytics::statusLabel(status), label);
        QCOMPARE(analytics::statusIcon(status), icon);
        // Comparing packed RGB values leaves out alpha and the colour model, which QColor's own
        // equality would include.
        QCOMPARE(analytics::statusColor(status).rgb(), color.rgb());
    }

    void debtBanner_data() {
        QTest::addColumn<double>("debt");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("text");
        // The level comes from the exact debt and the text from the rounded one, so 15000.01 is
        // "high" while the message says 15000.
        QTest::newRow("above 15000") << 15000.01 << "high"
                                     << "Задолженность 15000 сом. Свяжитесь с Trivo для погашения.";
        // The limits are exclusive: exactly 15000 is still "medium", and exactly 5000 below is
        // still "low".
        QTest::newRow("15000") << 15000.0 << "medium" << "Задолженность 15000 сом за наличные заказы.";
        // The half rounds up to 5001; rounding to even would give 5000.
        QTest::newRow("half up") << 5000.5 << "medium" << "Задолженность 5001 сом за наличные заказы.";
        QTest::newRow("5000") << 5000.0 << "low" << "К оплате: 5000 сом (комиссия с наличных).";
        // Zero or negative debt gives an empty level and text.
        QTest::newRow("zero") << 0.0 << "" << "";
        QTest::newRow("negative") << -10.0 << "" << "";
    }
    void debtBanner() {
        QFETCH(double, debt);
        QFETCH(QString, level);
        QFETCH(QString, text);
        const analytics::DebtBanner banner = analytics::debtBanner(debt);
        QCOMPARE(banner.level, level);
        QCOMPARE(banner.text, text);
    }
};

// Supplies main(), which creates the application object and runs the slots. The moc include after
// it is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TstCourierAnalyticsRules)
#include "tst_courier_analytics_rules.moc"
