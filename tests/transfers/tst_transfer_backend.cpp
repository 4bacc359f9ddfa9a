// Transfers between two devices on one velkaro-backend: a transfer sent and flushed on one device is
// listed, copied and accepted on the other; the lists fall back to the local copy without the
// backend, a refused backend row sends the read to the local copy, and a transfer with unsynced
// changes keeps its local status.

#include "data/transfer_repository.h"
#include "support/backend_company.h"

#include <QTemporaryDir>

using namespace velkaro;
using velkaro::test::pgExec;
using velkaro::test::pgText;

namespace {

// One device: its own database, queue and repository on the shared backend.
struct Device : test::BackendDevice {
    std::unique_ptr<TransferRepository> repo;

    int stock(const QString& id) {
        return testing::await(db->get("SELECT quantity FROM products WHERE id = ?", {id})).value("quantity").toInt();
    }
};

}  // namespace

class TestTransferBackend : public QObject {
    Q_OBJECT

    test::BackendCompany m_co;
    std::unique_ptr<backend::PgConnection>& m_pg = m_co.pg;
    QTemporaryDir m_dir;
    Device m_a;
    Device m_b;

    QString id(const QString& name) const { return m_co.id(name); }
    QString company() const { return m_co.company(); }

    void open(Device& d, const QString& file, const QString& url) {
        d.open(m_co, m_dir.filePath(file), url);
        d.repo = std::make_unique<TransferRepository>(d.db.get(), d.outbox.get(), d.client.get());
    }
    void local(Device& d, const QString& sql, const QVariantList& params) { d.exec(sql, params); }
    void flush(Device& d) { d.flush(); }
    int backendStock(const QString& product) {
        return pgText(*m_pg, "SELECT quantity::text FROM products WHERE id = $1", {product}).toInt();
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_co.create("Сеть");
        for (const QString& w : {id("wa"), id("wb")}) m_co.addWarehouse(w, w);
        if (QTest::currentTestFailed()) return;
        const char* product =
            "INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, selling_price, "
            "cost_price) VALUES ($1, $2, $3, 'Чай', $4, $5, 200, 150)";
        QVERIFY(pgExec(*m_pg, product, {id("PA"), company(), id("wa"), id("bc"), "10"}));
        QVERIFY(pgExec(*m_pg, product, {id("PB"), company(), id("wb"), id("bc"), "1"}));

        open(m_a, "a.db", m_co.env.url);
        open(m_b, "b.db", m_co.env.url);
        const QString insert =
            "INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, selling_price, cost_price) "
            "VALUES (?, ?, ?, 'Чай', ?, ?, 200, 150)";
        // Each device holds the company's products, as after a pull.
        for (Device* d : {&m_a, &m_b}) {
            local(*d, insert, {id("PA"), company(), id("wa"), id("bc"), 10});
            local(*d, insert, {id("PB"), company(), id("wb"), id("bc"), 1});
        }
    }

    void cleanupTestCase() {
        for (Device* d : {&m_a, &m_b}) {
            d->repo.reset();
            d->close();
        }
    }

    void sentOnOneDeviceAcceptedOnTheOther() {
        Transfer::Data t;
        t.companyId = company();
        t.fromWarehouseId = id("wa");
        t.toWarehouseId = id("wb");
        TransferItem::Data line;
        line.id = id("l1");
        line.productId = id("PA");
        line.productName = "Чай";
        line.productBarcode = id("bc");
        line.quantitySent = 4;
        line.costPrice = 150;
        t.items = {TransferItem(line)};
        const Transfer sent = testing::await(m_a.repo->createTransfer(Transfer(t)));
        flush(m_a);
        QCOMPARE(backendStock(id("PA")), 6);
        QCOMPARE(pgText(*m_pg, "SELECT status FROM transfers WHERE id = $1", {sent.id()}), QStringLiteral("pending"));

        // B lists it from the backend and keeps a copy; its copy of the source row follows the backend.
        const QList<Transfer> incoming = testing::await(m_b.repo->getPendingIncoming(company(), id("wb")));
        QCOMPARE(incoming.size(), 1);
        QCOMPARE(incoming.first().items().size(), 1);
        QCOMPARE(testing::await(m_b.repo->countPendingIncoming(company(), id("wb"))), 1);
        local(m_b, "UPDATE products SET quantity = 6 WHERE id = ?", {id("PA")});

        QVERIFY(testing::await(m_b.repo->acceptTransfer(sent.id(), {{id("PA"), 3}}, "e-b", "Приёмщик", std::nullopt)));
        // Until B's queue is pushed, B's list shows its own settled status, whatever the backend says.
        QCOMPARE(testing::await(m_b.repo->getTransfers(company(), id("wb"))).first().status(),
                 TransferStatus::partiallyAccepted);
        // and its open incoming list no longer shows it, though the backend still has it pending.
        QCOMPARE(testing::await(m_b.repo->getPendingIncoming(company(), id("wb"))).size(), 0);
        flush(m_b);
        QCOMPARE(backendStock(id("PB")), 4);
        QCOMPARE(backendStock(id("PA")), 7);
        QCOMPARE(pgText(*m_pg, "SELECT status FROM transfers WHERE id = $1", {sent.id()}),
                 QStringLiteral("partiallyAccepted"));
        // What arrived is on the backend too, so reading the lists again does not wipe it.
        QCOMPARE(pgText(*m_pg, "SELECT quantity_received FROM transfer_items WHERE id = $1", {id("l1")}), "3");
        QCOMPARE(testing::await(m_b.repo->getTransfers(company(), id("wb"))).first().items().first().quantityReceived(),
                 3);

        // A's outgoing list no longer has it, and A's copy takes the settled status.
        QCOMPARE(testing::await(m_a.repo->getPendingOutgoing(company(), id("wa"))).size(), 0);
        QCOMPARE(testing::await(m_a.repo->getTransfers(company(), std::nullopt)).first().status(),
                 TransferStatus::partiallyAccepted);
        QCOMPARE(testing::await(m_a.db->get("SELECT status FROM transfers WHERE id = ?", {sent.id()}))
                     .value("status")
                     .toString(),
                 QStringLiteral("partiallyAccepted"));
    }

    void refusedRowAndNoBackendReadTheLocalCopy() {
        // A row without updated_at is refused by the records: the whole read falls back.
        QVERIFY(pgExec(*m_pg,
                       "INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, status, "
                       "created_at, updated_at) VALUES ($1, $2, $3, $4, 'pending', now(), NULL)",
                       {id("bad"), company(), id("wa"), id("wb")}));
        QCOMPARE(testing::await(m_b.repo->getPendingIncoming(company(), id("wb"))).size(), 0);
        QVERIFY(!testing::await(m_b.db->getOptional("SELECT id FROM transfers WHERE id = ?", {id("bad")})));

        Device offline;
        open(offline, "offline.db", QStringLiteral("http://127.0.0.1:1"));
        local(offline,
              "INSERT INTO transfers (id, company_id, from_warehouse_id, to_warehouse_id, status, created_at, "
              "updated_at) VALUES (?, ?, ?, ?, 'pending', '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
              {id("t-local"), company(), id("wa"), id("wb")});
        const QList<Transfer> list = testing::await(offline.repo->getPendingIncoming(company(), id("wb")));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id(), id("t-local"));
        offline.repo.reset();
        offline.outbox.reset();
        offline.db.reset();
    }
};

QTEST_GUILESS_MAIN(TestTransferBackend)
#include "tst_transfer_backend.moc"
