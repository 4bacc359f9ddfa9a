// Stock counts against velkaro-backend: the snapshot taken from the backend when the warehouse has no
// local rows and the pictures filled in from it, the creation, counts and completion arriving through
// the queue, the merge of the backend's lines into the local ones (a count not yet pushed is never
// undone, the local movements stay, backend-only lines are added), and the lists.

#include "data/audit_repository.h"
#include "support/backend_company.h"

#include <QTemporaryDir>

using namespace velkaro;
using velkaro::test::pgExec;
using velkaro::test::pgText;

class TestAuditBackend : public QObject {
    Q_OBJECT

    test::BackendCompany m_co;
    std::unique_ptr<backend::PgConnection>& m_pg = m_co.pg;
    QTemporaryDir m_dir;
    test::BackendDevice m_device;
    std::unique_ptr<AuditRepository> m_repo;

    QString id(const QString& name) const { return m_co.id(name); }
    QString company() const { return m_co.company(); }
    void local(const QString& sql, const QVariantList& params = {}) { m_device.exec(sql, params); }
    Row localRow(const QString& sql, const QVariantList& params) { return m_device.row(sql, params); }
    void flush() { m_device.flush(); }
    QString lineOf(const Audit& audit, const QString& productId) {
        for (const AuditItem& i : audit.items())
            if (i.productId() == productId) return i.id();
        return {};
    }
    const AuditItem* itemOf(const Audit& audit, const QString& lineId) {
        for (const AuditItem& i : audit.items())
            if (i.id() == lineId) return &i;
        return nullptr;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_co.create("Сеть");
        for (const QString& w : {id("wa"), id("wb")}) m_co.addWarehouse(w, w);
        m_device.open(m_co, m_dir.filePath("a.db"));
        if (QTest::currentTestFailed()) return;
        const char* product =
            "INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, cost_price, image_url) "
            "VALUES ($1, $2, $3, $4, $5, $6, 10, $7)";
        for (const QString p : {"A", "B", "C", "D"})
            QVERIFY(pgExec(*m_pg, product,
                           {id(p), company(), id("wa"), p, id("bc" + p), "5", "https://img/" + p + ".png"}));
        QVERIFY(pgExec(*m_pg, product, {id("R1"), company(), id("wb"), "Рис", QString(), "8", QString()}));
        QVERIFY(pgExec(*m_pg, product, {id("R2"), company(), id("wb"), "Мука", QString(), QString(), QString()}));

        m_repo = std::make_unique<AuditRepository>(m_device.db.get(), m_device.outbox.get(), m_device.client.get());
        // Warehouse A is held locally without pictures, as after a pull of an older catalogue.
        for (const QString p : {"A", "B", "C", "D"})
            local("INSERT INTO products (id, company_id, warehouse_id, name, barcode, quantity, cost_price) "
                  "VALUES (?, ?, ?, ?, ?, 5, 10)",
                  {id(p), company(), id("wa"), p, id("bc" + p)});
    }

    void cleanupTestCase() {
        m_repo.reset();
        m_device.close();
    }

    void snapshotFromTheBackendWhenNothingIsLocal() {
        const Audit a = testing::await(
            m_repo->createAudit(company(), "owner-" + company(), QString("Владелец"), id("wb"), std::nullopt));
        QCOMPARE(a.items().size(), 2);
        QCOMPARE(a.items().at(0).productName(), QStringLiteral("Мука"));
        QCOMPARE(a.items().at(0).snapshotQuantity(), 0);
        QCOMPARE(a.items().at(1).snapshotQuantity(), 8);
        flush();
        QCOMPARE(pgText(*m_pg, "SELECT employee_id FROM audits WHERE id = $1", {a.id()}), company());
        QCOMPARE(pgText(*m_pg, "SELECT count(*)::text FROM audit_items WHERE audit_id = $1 AND NOT is_checked AND "
                               "photos = '' AND product_image_url IS NULL",
                        {a.id()}),
                 QStringLiteral("2"));
    }

    void picturesAreFilledInFromTheBackend() {
        const Audit a = testing::await(m_repo->createAudit(company(), std::nullopt, std::nullopt, id("wa"), "wa"));
        QCOMPARE(a.items().size(), 4);
        for (const AuditItem& i : a.items())
            QCOMPARE(i.productImageUrl(), std::optional<QString>("https://img/" + i.productName() + ".png"));
        QCOMPARE(localRow("SELECT product_image_url FROM audit_items WHERE id = ?", {a.items().first().id()})
                     .value("product_image_url")
                     .toString(),
                 QStringLiteral("https://img/A.png"));
        testing::await(m_repo->cancelAudit(a.id()));
        flush();
        QCOMPARE(pgText(*m_pg, "SELECT status FROM audits WHERE id = $1", {a.id()}), QStringLiteral("cancelled"));
    }

    void mergeKeepsWhatTheBackendHasNotSeen() {
        const Audit a = testing::await(m_repo->createAudit(company(), std::nullopt, std::nullopt, id("wa"), "wa"));
        flush();
        const QString la = lineOf(a, id("A")), lb = lineOf(a, id("B")), lc = lineOf(a, id("C")),
                      ld = lineOf(a, id("D"));
        // A: counted 7 here, the push lost (the backend still has it unchecked).
        local("UPDATE audit_items SET actual_quantity = 7, is_checked = 1 WHERE id = ?", {la});
        // B: counted on both sides; the backend's count is the newer one.
        local("UPDATE audit_items SET actual_quantity = 3, is_checked = 1 WHERE id = ?", {lb});
        QVERIFY(pgExec(*m_pg, "UPDATE audit_items SET actual_quantity = 9, is_checked = true WHERE id = $1", {lb}));
        // C: counted 4 here, still waiting in the queue; the backend has an older 2.
        QVERIFY(pgExec(*m_pg, "UPDATE audit_items SET actual_quantity = 2, is_checked = true WHERE id = $1", {lc}));
        // (queued by hand: a count queued through the repository would start a push at once)
        local("UPDATE audit_items SET actual_quantity = 4, is_checked = 1 WHERE id = ?", {lc});
        local("INSERT INTO sync_outbox (id, table_name, operation, payload, created_at, company_id) VALUES (?, "
              "'audit_items', 'update', ?, '2026-03-05T10:00:00.000', ?)",
              {"audit_items:" + lc + ":update",
               QString(R"({"id":"%1","actual_quantity":4,"is_checked":true})").arg(lc), company()});
        // D: movements counted here; the backend keeps 0.
        local("UPDATE audit_items SET movements_during_audit = 3 WHERE id = ?", {ld});
        // E: a line only the backend has.
        QVERIFY(pgExec(*m_pg,
                       "INSERT INTO audit_items (id, audit_id, product_id, product_name, snapshot_quantity, "
                       "movements_during_audit, cost_price, is_checked, created_at) VALUES ($1, $2, $3, 'E', 1, 0, "
                       "2, false, '2026-03-05T10:00:00+00:00')",
                       {id("le"), a.id(), id("E")}));

        const std::optional<Audit> read = testing::await(m_repo->getAuditWithItems(a.id()));
        QVERIFY(read);
        QCOMPARE(read->items().size(), 5);
        QCOMPARE(itemOf(*read, la)->actualQuantity(), std::optional<int>(7));
        QVERIFY(itemOf(*read, la)->isChecked());
        QCOMPARE(itemOf(*read, lb)->actualQuantity(), std::optional<int>(9));
        QCOMPARE(itemOf(*read, lc)->actualQuantity(), std::optional<int>(4));
        QCOMPARE(itemOf(*read, ld)->movementsDuringAudit(), 3);
        QVERIFY(itemOf(*read, id("le")));
        QCOMPARE(itemOf(*read, id("le"))->productName(), QStringLiteral("E"));

        // Once pushed, the backend has the newest count too.
        flush();
        QCOMPARE(pgText(*m_pg, "SELECT actual_quantity::text FROM audit_items WHERE id = $1", {lc}),
                 QStringLiteral("4"));
    }

    void completionReachesTheBackendAndLeavesTheOpenList() {
        const Audit a = testing::await(m_repo->createAudit(company(), std::nullopt, std::nullopt, id("wa"), "wa"));
        testing::await(m_repo->saveDraft(a.id()));
        flush();
        QList<Audit> drafts = testing::await(m_repo->getDrafts(company(), id("wa")));
        QVERIFY(!drafts.isEmpty());
        QCOMPARE(drafts.first().id(), a.id());

        testing::await(m_repo->scanItem(lineOf(a, id("A"))));
        testing::await(m_repo->scanItem(lineOf(a, id("A"))));
        QVERIFY(testing::await(m_repo->completeAudit(a.id())));
        // Not pushed yet: the backend still calls it a draft, the list follows this device.
        for (const Audit& d : testing::await(m_repo->getDrafts(company(), id("wa")))) QVERIFY(d.id() != a.id());
        QCOMPARE(localRow("SELECT status FROM audits WHERE id = ?", {a.id()}).value("status").toString(),
                 QStringLiteral("completed"));

        flush();
        QCOMPARE(pgText(*m_pg, "SELECT quantity::text FROM products WHERE id = $1", {id("A")}), QStringLiteral("2"));
        QCOMPARE(pgText(*m_pg, "SELECT status FROM audits WHERE id = $1", {a.id()}), QStringLiteral("completed"));
        const QList<Audit> all = testing::await(m_repo->getAudits(company(), std::nullopt));
        QCOMPARE(all.first().id(), a.id());
        QCOMPARE(all.first().status(), AuditStatus::completed);
    }
};

QTEST_GUILESS_MAIN(TestAuditBackend)
#include "tst_audit_backend.moc"
