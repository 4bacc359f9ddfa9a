// The rules of the services screen that need no database: a request row as read, its status and moves,
// its age, the customer's phone link, and the statement an edit of a service becomes.

#include "data/service_repository.h"
#include "models/service_request.h"
#include "screens/services/services_format.h"

#include <QtTest/QtTest>

using namespace velkaro;
using namespace velkaro::services;

// Feeds hand-made rows and values to the parsing, formatting and statement-building functions and
// compares what comes back, with no database opened and no window shown. Most checks come in
// pairs: a slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row, which fetches its columns by name. The slots share no state, so they can run alone or in
// any order. Where a result depends on the time, the clock is passed in as an argument, except for
// a request without a creation time.
class TestServicesFormat : public QObject {
    Q_OBJECT
private slots:
    // Goes from the barest readable row to a full one. Only the id and the service's id are
    // required; the other fields checked here have a fallback, so a missing phone or final price
    // is nullopt while a missing address is an empty string.
    void requestDefaults() {
        const ServiceRequest bare = ServiceRequest::fromJson(QVariantMap{{"id", "r1"}, {"service_id", "s1"}});
        QCOMPARE(bare.serviceName(), "Услуга");
        QCOMPARE(bare.status(), "pending");
        QCOMPARE(bare.address(), QString());
        QCOMPARE(bare.customerPhone(), std::nullopt);
        QCOMPARE(bare.priceFinal(), std::nullopt);
        QVERIFY(bare.isActive());
        // The row has no created_at, so the request takes the current time. The few seconds
        // allowed cover the time between reading the row and this check.
        QVERIFY(qAbs(bare.createdAt().secsTo(QDateTime::currentDateTime())) < 5);

        // The embedded service without a name, or none at all, gives "Услуга" too.
        const QVariantMap noName{{"id", "r2"}, {"service_id", "s1"}, {"services", QVariantMap{{"name", QVariant()}}}};
        QCOMPARE(ServiceRequest::fromJson(noName).serviceName(), "Услуга");
        const QVariantMap gone{{"id", "r3"}, {"service_id", "s1"}, {"services", QVariant()}};
        QCOMPARE(ServiceRequest::fromJson(gone).serviceName(), "Услуга");

        // Two values change form on the way in: price_final is an integer here and comes out as
        // the double 1500.0, and 10:00 at +06:00 has to come out as 04:00 UTC whatever the time
        // zone of the machine running the test.
        const QVariantMap full{{"id", "r4"},
                               {"service_id", "s1"},
                               {"services", QVariantMap{{"name", "Сборка мебели"}}},
                               {"customer_phone", "+996 555 1"},
                               {"address", "ул. Ленина, 1"},
                               {"status", "completed"},
                               {"price_final", 1500},
                               {"notes", "ok"},
                               {"created_at", "2025-03-05T10:00:00.000+06:00"}};
        const ServiceRequest r = ServiceRequest::fromJson(full);
        QCOMPARE(r.serviceName(), "Сборка мебели");
        QCOMPARE(r.priceFinal(), std::optional<double>(1500.0));
        // The offset is taken into account once: the same moment, in local time.
        QCOMPARE(r.createdAt().toUTC(), QDateTime(QDate(2025, 3, 5), QTime(4, 0), Qt::UTC));

        // A row without its id or its service's id cannot be read.
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, ServiceRequest::fromJson(QVariantMap{{"id", "r5"}}));
        // The opposite half of the pair: the service's id alone is not enough either.
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, ServiceRequest::fromJson(QVariantMap{{"service_id", "s"}}));
    }

    // The forward chain is pending, accepted, in_progress, and then an end. The last move is
    // called "complete" while the status it leads to is "completed", so "next" names a move and
    // must not be read as a status. An unknown status keeps its raw text as label, counts as
    // inactive and offers no move.
    void statuses_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("next");  // the forward move; empty: none
        QTest::addColumn<QString>("nextLabel");
        QTest::newRow("pending") << "pending" << "Новая" << true << "accepted" << "Принять";
        QTest::newRow("accepted") << "accepted" << "Принята" << true << "in_progress" << "Начать";
        QTest::newRow("in_progress") << "in_progress" << "В работе" << true << "complete" << "Завершить";
        QTest::newRow("completed") << "completed" << "Выполнена" << false << "" << "";
        QTest::newRow("cancelled") << "cancelled" << "Отменена" << false << "" << "";
        QTest::newRow("unknown") << "on_hold" << "on_hold" << false << "" << "";
    }
    void statuses() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(bool, active);
        QFETCH(QString, next);
        QFETCH(QString, nextLabel);
        const ServiceRequest r =
            ServiceRequest::fromJson(QVariantMap{{"id", "r"}, {"service_id", "s"}, {"status", status}});
        QCOMPARE(r.statusLabel(), label);
        QCOMPARE(r.isActive(), active);
        // The same activity flag is checked on the request and on its card, so the two cannot
        // drift apart. A key missing from the map reads as an empty string, so for the ended
        // statuses a card may leave out "next" and "nextLabel" or set them empty.
        const QVariantMap card = requestCard(r, QDateTime::currentDateTime(), false);
        QCOMPARE(card.value("active").toBool(), active);
        QCOMPARE(card.value("next").toString(), next);
        QCOMPARE(card.value("nextLabel").toString(), nextLabel);
    }

    // The rows sit on the edges between the forms. Units are cut, not rounded: 59 * 60 + 59 = 3599
    // seconds is still 59 minutes, and one second more is 1 hour. A time ahead of the clock counts
    // as zero minutes instead of giving a negative age.
    void ages_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("just now") << qint64(20) << "0 мин назад";
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << "59 мин назад";
        QTest::newRow("60 min") << qint64(60 * 60) << "1 ч назад";
        QTest::newRow("23 h") << qint64(23 * 3600 + 3599) << "23 ч назад";
        QTest::newRow("30 h") << qint64(30 * 3600) << "Вчера";
        // "Вчера" goes by elapsed time, not by the calendar: one second short of 48 hours before 5
        // March 12:00 is 3 March 12:00:01, two dates back, and still reads as yesterday.
        QTest::newRow("47 h") << qint64(47 * 3600 + 3599) << "Вчера";
        // Older requests show the day and a two-digit month: three days before 5 March is 2 March,
        // "2.03".
        QTest::newRow("3 days") << qint64(3 * 86400) << "2.03";
        QTest::newRow("ahead of the clock") << qint64(-600) << "0 мин назад";
    }
    void ages() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // A fixed noon keeps the expected date text the same on any day the test runs.
        const QDateTime now(QDate(2025, 3, 5), QTime(12, 0));
        QCOMPARE(requestAge(now.addSecs(-secondsAgo), now), text);
    }

    // Digits, plus, brackets, hyphens and spaces stay; letters, dots, colons, slashes, '#' and '?'
    // go. A phone that keeps no digit gives no link at all.
    void telLinks_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("url");  // fully encoded; empty: no link
        QTest::newRow("plain") << "+996555123456" << "tel:+996555123456";
        QTest::newRow("grouped") << "+996 (555) 12-34-56" << "tel:+996%20(555)%2012-34-56";
        // Dropping "ext." leaves the spaces on both sides of it, hence two encoded spaces in a
        // row; the "12" after the second %20 is the number itself.
        QTest::newRow("letters and marks dropped") << "+996 555 ext. 12#?x" << "tel:+996%20555%20%2012";
        QTest::newRow("another scheme cannot ride in") << "javascript:alert(1)//0" << "tel:(1)0";
        QTest::newRow("a host cannot ride in") << "//evil.example/555" << "tel:555";
        QTest::newRow("no digits") << "позвонить" << "";
    }
    void telLinks() {
        QFETCH(QString, phone);
        QFETCH(QString, url);
        const QUrl link = telUrl(phone);
        // The fully encoded form is compared because the default one may show spaces decoded, and
        // then the text would not match the table.
        QCOMPARE(link.isEmpty() ? QString() : link.toString(QUrl::FullyEncoded), url);
        if (!link.isEmpty()) {
            QCOMPARE(link.scheme(), "tel");
            QVERIFY(link.host().isEmpty());
            QVERIFY(!link.hasQuery() && !link.hasFragment());
        }
    }

    // An invalid QVariant stands for "not given" and leaves its column out of the statement.
    // Placeholders and parameters have to match in number and order, with the id last for the
    // WHERE.
    void updateStatements_data() {
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QVariant>("description");
        QTest::addColumn<QVariant>("photo");
        QTest::addColumn<bool>("clearPhoto");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("queued");  // the backend's columns besides id, name, price, updated_at
        const QString now = "2025-03-05T12:00:00.000000";
        QTest::newRow("name and price only")
            << QVariant() << QVariant() << QVariant() << false
            << "UPDATE services SET name = ?, price = ?, updated_at = ? WHERE id = ?"
            << QVariantList{"Мойка", 1500.5, now, "s1"} << QStringList{};
        QTest::newRow("all given, new photo")
            << QVariant("Уборка") << QVariant("Описание") << QVariant("https://x/p.jpg") << false
            << "UPDATE services SET name = ?, category = ?, description = ?, price = ?, image_url = ?, updated_at = ? "
               "WHERE id = ?"
            << QVariantList{"Мойка", "Уборка", "Описание", 1500.5, "https://x/p.jpg", now, "s1"}
            << QStringList{"category", "description", "image_url"};
        // Clearing wins over a photo passed with it: image_url becomes a literal NULL and takes no
        // parameter, so five placeholders meet five values. The column is still queued for the
        // backend.
        QTest::newRow("photo cleared")
            << QVariant("Уборка") << QVariant() << QVariant("https://x/p.jpg") << true
            << "UPDATE services SET name = ?, category = ?, price = ?, image_url = NULL, updated_at = ? WHERE id = ?"
            << QVariantList{"Мойка", "Уборка", 1500.5, now, "s1"} << QStringList{"category", "image_url"};
        // An empty description is a value, not an omission: it is written and queued, so a user
        // can erase the text.
        QTest::newRow("description only, photo kept")
            << QVariant() << QVariant("") << QVariant() << false
            << "UPDATE services SET name = ?, description = ?, price = ?, updated_at = ? WHERE id = ?"
            << QVariantList{"Мойка", "", 1500.5, now, "s1"} << QStringList{"description"};
    }
    void updateStatements() {
        QFETCH(QVariant, category);
        QFETCH(QVariant, description);
        QFETCH(QVariant, photo);
        QFETCH(bool, clearPhoto);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, queued);
        // Tests validity, not emptiness, so that QVariant("") reaches the function as an empty
        // string and not as nullopt.
        const auto opt = [](const QVariant& v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        const ServiceUpdate u = ServiceRepository::updateStatement(
            "s1", "Мойка", opt(category), opt(description), 1500.5, opt(photo), clearPhoto,
            "2025-03-05T12:00:00.000000");
        QCOMPARE(u.sql, sql);
        QCOMPARE(u.params, params);
        QStringList columns = u.queued.keys();
        // removeOne returns false when the column is absent, so this line both requires the four
        // fixed columns and takes them off the list, leaving the optional ones for the comparison.
        for (const char* always : {"id", "name", "price", "updated_at"}) QVERIFY(columns.removeOne(always));
        QCOMPARE(columns, queued);
        // The key has to be there with a null value. The null check alone would also pass for a
        // missing key, and then the backend would never learn of the removal.
        if (clearPhoto) {
            QVERIFY(u.queued.contains("image_url"));
            QVERIFY(u.queued.value("image_url").isNull());
        }
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because a
// Q_OBJECT class declared in a .cpp file needs its meta-object code in the same unit.
QTEST_GUILESS_MAIN(TestServicesFormat)
#include "tst_services_format.moc"
