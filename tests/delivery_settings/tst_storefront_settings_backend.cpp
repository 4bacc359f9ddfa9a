// The storefront sheet against velkaro-backend with its PostgreSQL and a real local database: the
// stored hours as they load and save, a save that keeps the store kinds when a step fails and that
// switches kitchen mode at once, a sheet without a warehouse, pictures that go up as JPEG within
// their bounds, and the company's categories that reach the backend without overwriting it. The
// narrow rights the sheet needs are checked as the backend keeps them.

#include "providers/kitchen_mode_provider.h"
#include "screens/delivery/storefront_settings_controller.h"
#include "shop_fixture.h"
#include "support/backend_session.h"
#include "support/settle.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace velkaro;
using namespace velkaro::delivery;
using shop_test::ShopFixture;

class TstStorefrontSettingsBackend : public QObject {
    Q_OBJECT

    std::unique_ptr<ShopFixture> m_shop;
    ShopFixture& shop() { return *m_shop; }

    std::unique_ptr<StorefrontSettingsController> sheet() {
        auto ctl = std::make_unique<StorefrontSettingsController>();
        ctl->attach(&shop().c());
        [&] { QVERIFY(settle(*ctl)); }();
        return ctl;
    }
    void link(const QString& kind) {
        shop().sql("INSERT INTO warehouse_store_categories (warehouse_id, store_category_id) VALUES ($1, $2)",
                   {shop().warehouse, kind});
    }
    QStringList storedKinds() {
        QStringList kinds = shop().pgColumn(
            "SELECT store_category_id FROM warehouse_store_categories WHERE warehouse_id = $1", {shop().warehouse});
        kinds.sort();
        return kinds;
    }
    QString png(int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(QColor(30, 140, 90));
        const QString path = shop().dir.filePath(QStringLiteral("picked-%1x%2.png").arg(width).arg(height));
        image.save(path, "PNG");
        return path;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        ShopFixture setup;
        setup.create();
        // The marketplace's list of kinds is shared; these are the ones the tests use.
        setup.sql("INSERT INTO store_categories (id, name, icon, sort_order) VALUES "
                  "('food', 'Еда', 'food', 30), ('grocery', 'Продукты', 'grocery', 20), "
                  "('pharmacy', 'Аптека', 'pharmacy', 10) ON CONFLICT (id) DO NOTHING");
    }
    void init() {
        m_shop = std::make_unique<ShopFixture>();
        shop().create();
    }
    void cleanup() {
        if (m_shop) m_shop->close();
        m_shop.reset();
    }

    // The icon of a store kind's key; a missing key or one outside the table shows the storefront.
    void kindIcons_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("icon");
        QTest::newRow("pharmacy") << "pharmacy" << "local_pharmacy";
        QTest::newRow("cafe") << "cafe" << "local_cafe";
        QTest::newRow("auto") << "auto" << "car";
        QTest::newRow("unknown") << "spaceships" << "storefront";
        QTest::newRow("empty") << "" << "storefront";
        QTest::newRow("case") << "Food" << "storefront";
    }
    void kindIcons() {
        QFETCH(QString, key);
        QFETCH(QString, icon);
        QCOMPARE(storeKindIcon(key), icon);
    }

    // Stored hours load as hours and minutes and are saved back with two digits each; text without a
    // colon keeps the default.
    void storedHours_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with seconds") << "09:30:00" << "09:30";
        QTest::newRow("no leading zeros") << "9:5" << "09:05";
        QTest::newRow("no colon") << "0930" << "08:00";
        QTest::newRow("not a time") << "nine:thirty" << "08:00";
        QTest::newRow("out of range") << "25:10" << "08:00";
    }
    void storedHours() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        shop().sql("INSERT INTO delivery_settings (warehouse_id, work_start, work_end, is_24h, is_active, "
                   "delivery_radius_km, description) VALUES ($1, $2, '23:15', true, false, 7, '  Лавка  ')",
                   {shop().warehouse, stored});
        shop().open();
        auto ctl = sheet();
        QCOMPARE(ctl->openText(), shown);
        QCOMPARE(ctl->closeText(), QStringLiteral("23:15"));
        QVERIFY(ctl->allDay());
        ctl->save();
        QVERIFY(settle(*ctl));
        // Saved with round-the-clock on, the hours too; the store switched on again; the radius as it was.
        QCOMPARE(shop().pgText("SELECT concat_ws('|', work_start, work_end, is_24h, is_active, delivery_radius_km, "
                               "description) FROM delivery_settings WHERE warehouse_id = $1",
                               {shop().warehouse}),
                 shown + "|23:15|t|t|7|Лавка");
        QCOMPARE(shop().snackMessage(), QStringLiteral("Витрина обновлена!"));
    }

    // Without a selected warehouse the sheet shows the default hours and its save does nothing.
    void noWarehouse() {
        shop().open(QString());
        auto ctl = sheet();
        QVERIFY(!ctl->loading());
        QCOMPARE(ctl->openText(), QStringLiteral("08:00"));
        QCOMPARE(ctl->closeText(), QStringLiteral("22:00"));
        QSignalSpy closed(ctl.get(), &StorefrontSettingsController::closeRequested);
        ctl->save();
        QVERIFY(settle(*ctl));
        QVERIFY(!ctl->saving());
        QCOMPARE(closed.size(), 0);
        QCOMPARE(shop().sentTo("delivery_settings").size(), 0);
    }

    // A save of a food kind turns kitchen mode on without choosing the warehouse again; the local
    // kinds follow the backend's.
    void foodKindSwitchesKitchenModeOn() {
        link("grocery");
        shop().open();
        QCOMPARE(shop().c().read(isKitchenModeProvider), false);
        auto ctl = sheet();
        QCOMPARE(ctl->chosenKinds(), QStringList{"grocery"});
        ctl->toggleKind("food");
        QSignalSpy closed(ctl.get(), &StorefrontSettingsController::closeRequested);
        ctl->save();
        QVERIFY(settle(*ctl));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(storedKinds(), (QStringList{"food", "grocery"}));
        QTRY_COMPARE(shop().c().read(isKitchenModeProvider), true);
        const Rows local = runTask(shop().db().getAll(
            "SELECT store_category_id FROM warehouse_store_categories WHERE warehouse_id = ? ORDER BY 1",
            {shop().warehouse}));
        QCOMPARE(local.size(), 2);

        // Unticking everything leaves the warehouse none.
        auto again = sheet();
        again->toggleKind("food");
        again->toggleKind("grocery");
        again->save();
        QVERIFY(settle(*again));
        QCOMPARE(storedKinds(), QStringList{});
        QTRY_COMPARE(shop().c().read(isKitchenModeProvider), false);
    }

    // A failed insert of the kinds keeps the stored ones and the sheet open, and says so.
    void failedInsertKeepsTheKinds() {
        link("grocery");
        link("pharmacy");
        shop().open();
        auto ctl = sheet();
        ctl->toggleKind("pharmacy");
        ctl->toggleKind("food");
        shop().failPath = "/warehouse_store_categories";
        shop().failMethod = "POST";
        QSignalSpy closed(ctl.get(), &StorefrontSettingsController::closeRequested);
        ctl->save();
        QVERIFY(settle(*ctl));
        QCOMPARE(closed.size(), 0);
        QVERIFY2(shop().snackMessage().startsWith(QStringLiteral("Ошибка сохранения: ")),
                 qPrintable(shop().snackMessage()));
        QCOMPARE(storedKinds(), (QStringList{"grocery", "pharmacy"}));
        QVERIFY(!ctl->saving());
        QCOMPARE(ctl->chosenKinds(), (QStringList{"food", "grocery"}));
    }

    // When the warehouse's kinds could not be read, a save leaves them alone.
    void unreadKindsAreLeftAlone() {
        link("pharmacy");
        shop().open();
        shop().failPath = "/warehouse_store_categories";
        auto ctl = sheet();
        QVERIFY(ctl->chosenKinds().isEmpty());
        shop().failPath.clear();
        ctl->save();
        QVERIFY(settle(*ctl));
        QCOMPARE(shop().snackMessage(), QStringLiteral("Витрина обновлена!"));
        QCOMPARE(storedKinds(), QStringList{"pharmacy"});
        QCOMPARE(shop().sentTo("warehouse_store_categories", "DELETE").size(), 0);
    }

    // A picked PNG goes up as a JPEG within the banner's bounds; the row keeps its address.
    void pictureGoesUpAsJpeg() {
        shop().open();
        auto ctl = sheet();
        ctl->pickBanner(QUrl::fromLocalFile(png(2400, 1200)));
        QVERIFY(ctl->bannerSource().isLocalFile());
        ctl->pickLogo(QUrl::fromLocalFile(shop().dir.filePath("missing.png")));
        QCOMPARE(shop().snackMessage(), QStringLiteral("Файл не найден"));
        ctl->save();
        QVERIFY(settle(*ctl));
        const QString url =
            shop().pgText("SELECT coalesce(banner_url, '<null>') FROM delivery_settings WHERE warehouse_id = $1",
                          {shop().warehouse});
        QVERIFY2(url.startsWith("http") && url.endsWith(".jpg"), qPrintable(url));
        QCOMPARE(shop().pgText("SELECT coalesce(logo_url, '<null>') FROM delivery_settings WHERE warehouse_id = $1",
                               {shop().warehouse}),
                 QStringLiteral("<null>"));

        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 15000);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/jpeg"));
        const QImage stored = QImage::fromData(reply->readAll(), "JPEG");
        QCOMPARE(stored.size(), QSize(1920, 960));
        reply->deleteLater();
    }

    // Opening sends only the categories the backend lacks (a subcategory with its parent), so a name
    // changed on another device stays; a picture is a local change with its queued update.
    void categoriesReachTheBackend() {
        const QString parent = "cat-a-" + shop().run, child = "cat-b-" + shop().run;
        shop().sql("INSERT INTO categories (id, company_id, name) VALUES ($1, $2, 'Напитки (новое имя)')",
                   {parent, shop().company});
        shop().open();
        shop().exec("INSERT INTO categories (id, company_id, name, parent_id, image_url) VALUES "
                    "(?, ?, 'Напитки', NULL, NULL), (?, ?, 'Соки', ?, NULL)",
                    {parent, shop().company, child, shop().company, parent});
        auto ctl = sheet();
        QCOMPARE(ctl->productCategories().size(), 2);
        shop().flush();
        QCOMPARE(shop().pgText("SELECT name FROM categories WHERE id = $1", {parent}),
                 QStringLiteral("Напитки (новое имя)"));
        QCOMPARE(shop().pgText("SELECT name || '|' || parent_id FROM categories WHERE id = $1", {child}),
                 "Соки|" + parent);

        QSignalSpy ended(ctl.get(), &StorefrontSettingsController::categoryImageEnded);
        ctl->pickCategoryImage(child, QUrl::fromLocalFile(png(1000, 500)));
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(settle(*ctl));
        const QString url = runTask(shop().db().get("SELECT image_url FROM categories WHERE id = ?", {child}))
                                .value("image_url")
                                .toString();
        QVERIFY2(url.endsWith(".jpg"), qPrintable(url));
        shop().flush();
        QCOMPARE(shop().pgText("SELECT image_url FROM categories WHERE id = $1", {child}), url);
        QCOMPARE(shop().pgText("SELECT name FROM categories WHERE id = $1", {parent}),
                 QStringLiteral("Напитки (новое имя)"));
    }

    // The settings permission writes the storefront row, the store kinds and the categories' name and
    // picture (and new categories); nothing else of a category, and a cashier none of it.
    void narrowRights() {
        const QString co = shop().company;
        shop().sql("INSERT INTO roles (id, company_id, name, permissions) VALUES ($1, $3, 'Админ', '{settings}'), "
                   "($2, $3, 'Кассир', '{sales}')",
                   {"r-set-" + shop().run, "r-sale-" + shop().run, co});
        shop().sql("INSERT INTO employees (id, company_id, name, role_id, is_active) VALUES "
                   "($1, $3, 'Админ', $4, true), ($2, $3, 'Кассир', $5, true)",
                   {"e-set-" + shop().run, "e-sale-" + shop().run, co, "r-set-" + shop().run, "r-sale-" + shop().run});
        shop().sql("INSERT INTO categories (id, company_id, name, description) VALUES ($1, $2, 'Чай', 'Листовой')",
                   {"cat-" + shop().run, co});
        auto clientOf = [&](const QString& employee) {
            auto client = std::make_unique<SupabaseClient>(QUrl(shop().env.url), QString::fromUtf8(shop().env.key));
            client->setSessionToken(QString::fromUtf8(shop().env.tokenFor(co, employee)));
            return client;
        };
        auto ok = [](const PostgrestQuery& q) {
            try {
                runTask(q.execute());
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        const QJsonObject settings{{"warehouse_id", shop().warehouse}, {"is_active", true}};
        const QJsonObject link{{"warehouse_id", shop().warehouse}, {"store_category_id", "food"}};
        const QJsonObject category{{"id", "cat-new-" + shop().run}, {"company_id", co}, {"name", "Новая"}};

        auto admin = clientOf("e-set-" + shop().run);
        QVERIFY(ok(admin->from("delivery_settings").upsert(settings, {.onConflict = "warehouse_id"})));
        QVERIFY(ok(admin->from("warehouse_store_categories").insert(link)));
        QVERIFY(ok(admin->from("categories").upsert(category)));
        PostgrestQuery picture = admin->from("categories").update(QJsonObject{{"image_url", "http://x/y.jpg"}});
        picture.eq("id", "cat-" + shop().run);
        QVERIFY(ok(picture));
        PostgrestQuery order = admin->from("categories").update(QJsonObject{{"description", "Пакетированный"}});
        order.eq("id", "cat-" + shop().run);
        QVERIFY(!ok(order));

        auto cashier = clientOf("e-sale-" + shop().run);
        QVERIFY(!ok(cashier->from("delivery_settings").upsert(settings, {.onConflict = "warehouse_id"})));
        QVERIFY(!ok(cashier->from("categories").upsert(QJsonObject{{"id", "cat-x-" + shop().run},
                                                                   {"company_id", co},
                                                                   {"name", "Чужая"}})));
        QCOMPARE(shop().pgText("SELECT image_url || '|' || description FROM categories WHERE id = $1",
                               {"cat-" + shop().run}),
                 QStringLiteral("http://x/y.jpg|Листовой"));

        // Another company's session sees and writes none of this warehouse's settings.
        const QString other = velkaro::test::pgNewCompany(*shop().pg);
        auto stranger = std::make_unique<SupabaseClient>(QUrl(shop().env.url), QString::fromUtf8(shop().env.key));
        stranger->setSessionToken(QString::fromUtf8(velkaro::test::sessionToken(shop().env, other, "e-" + other)));
        PostgrestQuery peek = stranger->from("delivery_settings").select();
        peek.eq("warehouse_id", shop().warehouse);
        QCOMPARE(runTask(peek.execute()).toArray().size(), 0);
        QVERIFY(!ok(stranger->from("delivery_settings").upsert(settings, {.onConflict = "warehouse_id"})));
    }
};

QTEST_MAIN(TstStorefrontSettingsBackend)
#include "tst_storefront_settings_backend.moc"
