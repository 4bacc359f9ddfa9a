// The sale state in the application's own composition root: a restored session's company and
// warehouse reach the cart, the payment methods and the receipt settings as they do in the program.

#include "data/power_sync_db.h"
#include "data/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/cart_provider.h"
#include "providers/payment_methods_provider.h"
#include "providers/receipt_settings_provider.h"
#include "support/stored_session.h"
#include "support/test_root.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;
using velkaro::test::storedOwnerSession;

// The case writes a payment method, a stored session and a receipt setting first, and only then
// restores the session. Each value read afterwards therefore had to travel from storage through
// the session's company and warehouse into the providers. The second half switches the warehouse
// and checks which state is dropped and which survives.
class TestSaleRoot : public QObject {
    Q_OBJECT
private slots:
    void sessionReachesTheSaleState() {
        QTemporaryDir dir;
        // The root is declared after the directory, so it is destroyed first and the database
        // file's folder outlives it.
        auto root = testing::makeRoot(dir.filePath(QStringLiteral("velkaro.db")));
        vx::ProviderContainer& c = root->container();
        runTask(c.read(powerSyncDbProvider)
                    ->execute(QStringLiteral("INSERT INTO payment_methods (id, company_id, name, is_active, "
                                             "created_at) VALUES ('m1', 'c-1', 'Элсом', 1, '2025-01-01')")));
        // The session must be stored before initialized() is awaited below, since that is the step
        // that restores it.
        c.read(secureStoreProvider)
            ->write(QString::fromLatin1(AuthNotifier::kStoredSessionKey), storedOwnerSession());
        // The company id is part of the key, so reading 58 back shows that the restored company
        // reached the receipt settings.
        c.read(sharedPreferencesProvider)
            ->setString(QStringLiteral("receipt_config_c-1"), QStringLiteral("{\"paperWidth\":58}"));
        runTask(c.notifier(authProvider)->initialized());
        QCOMPARE(c.read(selectedWarehouseIdProvider), std::optional<QString>("w-1"));

        // The list loads asynchronously, hence the retry; value(0) gives a default element while
        // the list is still empty.
        QTRY_COMPARE(paymentMethodsInUse(c.read(paymentMethodsProvider)).value(0).name(), "Элсом");
        QCOMPARE(c.read(receiptConfigProvider).paperWidth, 58);
        QCOMPARE(c.read(defaultPrinterConfigProvider), PrinterConfigData());

        Product::Data milk;
        milk.id = QStringLiteral("p-milk");
        milk.quantity = 3;
        QVERIFY(c.notifier(cartProvider)->addProduct(Product(milk)));
        Client::Data vip;
        vip.id = QStringLiteral("k1");
        vip.type = QStringLiteral("vip");
        c.setState(selectedClientProvider, Client(vip));
        QCOMPARE(c.read(globalDiscountProvider),
                 (std::optional<Discount>(Discount{DiscountType::percentage, 5.0})));

        // Another warehouse of the same company: a fresh cart for the same client; the company's lists stay.
        PaymentMethodsNotifier* methods = c.notifier(paymentMethodsProvider);
        // Only the warehouse changes here; the company stays c-1.
        c.notifier(authProvider)->selectWarehouse(QStringLiteral("w-2"));
        QVERIFY(c.read(cartProvider).isEmpty());
        QVERIFY(!c.read(globalDiscountProvider));
        QCOMPARE(c.read(selectedClientProvider)->id(), "k1");
        // The same pointer means the notifier was kept, not rebuilt and reloaded.
        QCOMPARE(c.notifier(paymentMethodsProvider), methods);
        QCOMPARE(c.read(receiptConfigProvider).paperWidth, 58);
    }
};

QTEST_GUILESS_MAIN(TestSaleRoot)
#include "tst_sale_root.moc"
