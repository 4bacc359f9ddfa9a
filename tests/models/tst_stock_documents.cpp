/*
 * Checks the stock documents: audits with their counted lines, transfers, arrivals and the reasons
 * for a write-off. Audits and transfers are read from rows with fromJson, arrivals are built from
 * Data structs, and copyWith then makes changed copies of them. The results are compared as
 * computed figures, as written JSON and as records read back. line() supplies audit lines and
 * kTransfer is a transfer row that the tests parse afresh before altering it, so no case sees
 * another's changes.
 */
#include "models/arrival.h"
#include "models/audit.h"
#include "models/transfer.h"
#include "models/write_off.h"
#include "record_test_util.h"

#include <QJsonArray>
#include <QTest>

using namespace velkaro;

namespace {

// Builds an audit line the way a local row holds it, with integers as qint64 and the flag as 0 or
// 1. The ids are the same for all lines, so they differ by their figures only. An invalid actual
// means the product was not counted.
AuditItem line(int snapshot, int movements, QVariant actual, bool checked, double cost = 100.0) {
    QVariantMap row{{"id", "i"},
                    {"audit_id", "a1"},
                    {"product_id", "p"},
                    {"snapshot_quantity", qint64(snapshot)},
                    {"movements_during_audit", qint64(movements)},
                    {"is_checked", qint64(checked ? 1 : 0)},
                    {"cost_price", cost}};
    // The key is left out for an uncounted line instead of being stored as 0, which would be a
    // real count of nothing on the shelf.
    if (actual.isValid()) row.insert("actual_quantity", actual);
    return AuditItem::fromJson(row);
}

// The total agrees with the lines: 2 x 200 + 3 x 100 = 700. The first line has neither a product
// name nor a received quantity, and the photo text has an empty entry between two commas, so the
// defaults and the clean-up can be checked on this one row.
const char* kTransfer = R"({
  "id":"t1","company_id":"c1","from_warehouse_id":"w1","to_warehouse_id":"w2","from_warehouse_name":"Центр",
  "status":"inTransit","total_amount":700,"sender_photos":"a.jpg,,b.jpg","pricing_mode":"selling",
  "created_at":"2025-03-01T10:00:00","updated_at":"2025-03-01T11:00:00",
  "items":[{"id":"l1","transfer_id":"t1","product_id":"p1","quantity_sent":2,"cost_price":200},
           {"id":"l2","transfer_id":"t1","product_id":"p2","product_name":"Кофе","quantity_sent":3,"quantity_received":3,
            "cost_price":100.0}]})";

}  // namespace

class TestStockDocuments : public QObject {
    Q_OBJECT
private slots:
    // The difference is the actual count less snapshot plus movements. In the first row two pieces
    // left during the count, so 10 - 2 = 8 are due and 8 were found, a match. Discrepancy is the
    // size of the difference times the cost, without a sign.
    void auditLineCounting_data() {
        QTest::addColumn<int>("snapshot");
        QTest::addColumn<int>("movements");
        QTest::addColumn<QVariant>("actual");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("difference");
        QTest::addColumn<QString>("verdict");  // shortage, surplus, match or none
        QTest::addColumn<double>("discrepancy");
        QTest::newRow("sold during count") << 10 << -2 << QVariant(qint64(8)) << true << 0 << "match" << 0.0;
        // A product that was not counted is taken as 0 found: 0 - 5 = -5, worth 5 x 100 = 500.
        QTest::newRow("not counted, checked") << 5 << 0 << QVariant() << true << -5 << "shortage" << 500.0;
        // The difference and its value are given for an unchecked line too. Only the verdict waits
        // for the check.
        QTest::newRow("not counted, unchecked") << 5 << 0 << QVariant() << false << -5 << "none" << 500.0;
        QTest::newRow("surplus") << 4 << 0 << QVariant(qint64(7)) << true << 3 << "surplus" << 300.0;
        // Movements count upwards as well: 4 + 3 = 7 are due and 7 were found.
        QTest::newRow("received during count")
            << 4 << 3 << QVariant(qint64(7)) << true << 0 << "match" << 0.0;
        QTest::newRow("unchecked match is nothing")
            << 4 << 0 << QVariant(qint64(4)) << false << 0 << "none" << 0.0;
    }
    void auditLineCounting() {
        QFETCH(int, snapshot);
        QFETCH(int, movements);
        QFETCH(QVariant, actual);
        QFETCH(bool, checked);
        QFETCH(int, difference);
        QFETCH(QString, verdict);
        QFETCH(double, discrepancy);
        // The cost is left at its default of 100, which is why the expected discrepancies are
        // multiples of it.
        const AuditItem item = line(snapshot, movements, actual, checked);
        QCOMPARE(item.difference(), difference);
        // The three flags are compared together, so no two may be true for one line, and "none"
        // needs all of them false.
        QCOMPARE(item.isShortage(), verdict == "shortage");
        QCOMPARE(item.isSurplus(), verdict == "surplus");
        QCOMPARE(item.isMatch(), verdict == "match");
        QCOMPARE(item.discrepancyValue(), discrepancy);
    }

    void auditFigures() {
        const Audit empty =
            Audit::fromJson(QVariantMap{{"id", "a1"}, {"company_id", "c1"}, {"warehouse_id", "w1"}});
        // With no lines, progress is 0.0 and not the result of dividing zero by zero.
        QCOMPARE(empty.progress(), 0.0);
        QCOMPARE(empty.totalItems(), 0);

        // copyWith takes the new lines and leaves the empty audit as it was, so it can serve again
        // below. One checked line out of four gives 0.25.
        const Audit oneOfFour = empty.copyWith({line(1, 0, qint64(1), true), line(1, 0, {}, false),
                                                line(1, 0, {}, false), line(1, 0, {}, false)});
        QCOMPARE(oneOfFour.progress(), 0.25);
        QCOMPARE(oneOfFour.checkedItems(), 1);
        QCOMPARE(oneOfFour.matchCount(), 1);

        // Shortages of 2 at 100 and 1 at 50; a surplus of 3 does not offset them.
        const Audit counted =
            empty.copyWith({line(5, 0, qint64(3), true, 100.0), line(2, 0, qint64(1), true, 50.0),
                            line(1, 0, qint64(4), true, 80.0), line(9, 0, {}, false, 10.0)});
        // (5 - 3) x 100 + (2 - 1) x 50 = 250. The last line is 9 short, but it is unchecked and
        // adds neither to the value nor to the count of shortages.
        QCOMPARE(counted.totalShortageValue(), 250.0);
        QCOMPARE(counted.shortageCount(), 2);
        QCOMPARE(counted.surplusCount(), 1);
        QCOMPARE(counted.matchCount(), 0);
        QCOMPARE(counted.totalItems(), 4);
        // Progress counts checked lines whether they match or not: three of four here, although
        // none of them matches.
        QCOMPARE(counted.progress(), 0.75);
        QVERIFY(counted != empty);  // lines are part of equality
    }

    // Type and status are read by name, and an unknown or missing one falls back to full and draft
    // without an error. The snake case "in_progress" is such an unknown name.
    void auditReadsNamesAndWritesStoredKeys_data() {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<AuditType>("expectedType");
        QTest::addColumn<AuditStatus>("expectedStatus");
        QTest::newRow("names") << QVariant("selective") << QVariant("inProgress") << AuditType::selective
                               << AuditStatus::inProgress;
        QTest::newRow("snake case") << QVariant("category") << QVariant("in_progress") << AuditType::category
                                    << AuditStatus::draft;
        QTest::newRow("unknown") << QVariant("FULL") << QVariant("done") << AuditType::full
                                 << AuditStatus::draft;
        QTest::newRow("missing") << QVariant() << QVariant() << AuditType::full << AuditStatus::draft;
    }
    void auditReadsNamesAndWritesStoredKeys() {
        QFETCH(QVariant, type);
        QFETCH(QVariant, status);
        QFETCH(AuditType, expectedType);
        QFETCH(AuditStatus, expectedStatus);
        QVariantMap row{{"id", "a1"}, {"company_id", "c1"}, {"warehouse_id", "w1"}, {"notes", "ревизия"}};
        if (type.isValid()) row.insert("type", type);
        if (status.isValid()) row.insert("status", status);
        const Audit a = Audit::fromJson(row);
        QCOMPARE(a.type(), expectedType);
        QCOMPARE(a.status(), expectedStatus);
        // A line is added so that the missing "items" key below means that toJson leaves lines
        // out, not that there were none to write.
        const QJsonObject json = a.copyWith({line(1, 0, {}, false)}).toJson();
        QCOMPARE(json.size(), 15);
        QVERIFY(!json.contains("items"));
        QVERIFY(json.value("completed_at").isNull());
        // What is written is the name of the value that was read, so an unknown text such as
        // "done" goes out as "draft" and is not preserved.
        QCOMPARE(json.value("status").toString(), auditStatusName(expectedStatus));
        QCOMPARE(json.value("type").toString(), auditTypeName(expectedType));
    }

    void auditLinePhotosAndCheckedFlag() {
        // A QVariant holding nullptr is valid yet null, unlike the invalid one QVariant() gives.
        // Both keys set that way must read as if they had no value: empty text for the name and 0
        // for the movements.
        const AuditItem item =
            AuditItem::fromJson(localRow({{"id", "i1"},
                                          {"audit_id", "a1"},
                                          {"product_id", "p1"},
                                          {"product_name", QVariant::fromValue(nullptr)},
                                          {"movements_during_audit", QVariant::fromValue(nullptr)},
                                          {"is_checked", qint64(1)},
                                          {"photos", "https://x/1.jpg,,https://x/2.jpg"}}));
        // Photos are kept in one text split at commas, and an empty entry is dropped. The list is
        // joined with single commas when written, so the text does not return exactly as it came.
        QCOMPARE(item.photos(), (QStringList{"https://x/1.jpg", "https://x/2.jpg"}));
        QCOMPARE(item.productName(), QString());
        QCOMPARE(item.movementsDuringAudit(), 0);
        const QJsonObject json = item.toJson();
        QCOMPARE(json.size(), 14);
        QCOMPARE(json.value("photos").toString(), QStringLiteral("https://x/1.jpg,https://x/2.jpg"));
        // The flag goes out as the number 1, whereas an employee's flags above are written as
        // booleans. QJsonValue(1) is not equal to QJsonValue(true), so the type matters here.
        QCOMPARE(json.value("is_checked"), QJsonValue(1));
        QVERIFY(!json.value("is_checked").isBool());
        QCOMPARE(AuditItem::fromJson(json), item);
    }

    // The name must match exactly. Anything else, such as "in_transit", becomes a draft, so a
    // misspelt status shows as a transfer not yet sent.
    void transferStatusByExactName_data() {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<TransferStatus>("expected");
        QTest::newRow("inTransit") << QVariant("inTransit") << TransferStatus::inTransit;
        QTest::newRow("partiallyAccepted")
            << QVariant("partiallyAccepted") << TransferStatus::partiallyAccepted;
        QTest::newRow("cancelled") << QVariant("cancelled") << TransferStatus::cancelled;
        QTest::newRow("snake case") << QVariant("in_transit") << TransferStatus::draft;
        QTest::newRow("unknown") << QVariant("shipped") << TransferStatus::draft;
        QTest::newRow("missing") << QVariant() << TransferStatus::draft;
    }
    void transferStatusByExactName() {
        QFETCH(QVariant, status);
        QFETCH(TransferStatus, expected);
        QVariantMap row = backendRow(kTransfer).toVariantMap();
        // The base row has a status of its own. Without this removal the "missing" row would still
        // be read as inTransit.
        row.remove("status");
        if (status.isValid()) row.insert("status", status);
        QCOMPARE(Transfer::fromJson(row).status(), expected);
    }

    void transferReadsLinesAndRoundTrips() {
        const Transfer t = Transfer::fromJson(backendRow(kTransfer));
        QCOMPARE(t.items().size(), 2);
        // The first line has no product name and gets this fallback text.
        QCOMPARE(t.items()[0].productName(), QStringLiteral("Unknown Product"));
        // No received quantity is kept apart from a quantity of 0, so the optional stays empty for
        // the first line.
        QVERIFY(!t.items()[0].quantityReceived());
        QCOMPARE(t.items()[1].quantityReceived(), std::optional<int>(3));
        QCOMPARE(t.senderPhotos(), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(t.receiverPhotos(), QStringList{});
        // The sum uses the sent quantities, 2 x 200 + 3 x 100, since the first line has no
        // received quantity and would otherwise add nothing.
        QCOMPARE(t.calculatedTotalAmount(), 700.0);

        const QJsonObject json = t.toJson();
        QCOMPARE(json.size(), 20);
        QCOMPARE(json.value("status").toString(), QStringLiteral("inTransit"));
        QCOMPARE(json.value("sender_photos").toString(), QStringLiteral("a.jpg,b.jpg"));
        QCOMPARE(json.value("receiver_photos").toString(), QString());
        // A transfer writes its lines within its own JSON, while an audit leaves them out.
        QCOMPARE(json.value("items").toArray().size(), 2);
        QCOMPARE(json.value("items").toArray()[0].toObject().size(), 9);
        const Transfer back = Transfer::fromJson(json);
        QCOMPARE(back, t);
        // The warehouse name and the update time are checked apart from ==, so their loss on the
        // way would show even if equality does not cover them.
        QCOMPARE(back.fromWarehouseName(), t.fromWarehouseName());
        QCOMPARE(back.updatedAt(), t.updatedAt());

        QVariantMap noItems = backendRow(kTransfer).toVariantMap();
        noItems.remove("items");
        QCOMPARE(Transfer::fromJson(noItems).items().size(), 0);
        // The total is worked out from the lines, so it is 0 here although the row still says
        // total_amount 700.
        QCOMPARE(Transfer::fromJson(noItems).calculatedTotalAmount(), 0.0);
    }

    void transferCopyWithKeepsTheRest() {
        const Transfer t = Transfer::fromJson(backendRow(kTransfer));
        const QDateTime now(QDate(2025, 4, 1), QTime(9, 30));
        // The total is a stored value that copyWith takes as given. It becomes 650 while the
        // unchanged lines still add up to 700, so a caller who changes lines must pass the new
        // total too.
        const Transfer sent = t.copyWith({.id = QStringLiteral("t2"),
                                          .status = TransferStatus::pending,
                                          .totalAmount = 650.0,
                                          .updatedAt = now});
        QCOMPARE(sent.id(), QStringLiteral("t2"));
        QCOMPARE(sent.status(), TransferStatus::pending);
        QCOMPARE(sent.totalAmount(), 650.0);
        QCOMPARE(sent.updatedAt(), now);
        QCOMPARE(sent.items(), t.items());
        QCOMPARE(sent.createdAt(), t.createdAt());
        QCOMPARE(sent.pricingMode(), QStringLiteral("selling"));
        QCOMPARE(sent.senderPhotos(), t.senderPhotos());
        // An empty set of changes keeps the status, so an unset field in it means "keep" and not
        // "reset to draft".
        QCOMPARE(t.copyWith({}).status(), TransferStatus::inTransit);
    }

    // Each row spoils one thing in a copy of the good transfer. QVariantMap detaches when a copy
    // is changed, so base stays whole for the next row.
    void unreadableTransfersFail_data() {
        QTest::addColumn<QVariantMap>("row");
        const QVariantMap base = backendRow(kTransfer).toVariantMap();
        QVariantMap noUpdate = base;
        noUpdate.remove("updated_at");
        QTest::newRow("without updated_at") << noUpdate;
        // A real number is refused for a quantity even when it is whole, and one unreadable line
        // is enough to fail the entire transfer.
        QVariantMap realSent = base;
        realSent.insert("items", QVariantList{QVariantMap{{"id", "l"},
                                                          {"transfer_id", "t1"},
                                                          {"product_id", "p"},
                                                          {"quantity_sent", 2.0},
                                                          {"cost_price", 1.0}}});
        QTest::newRow("quantity_sent 2.0") << realSent;
        // The cost has no default: a line without it fails instead of counting as free of charge.
        QVariantMap noCost = base;
        noCost.insert("items",
                      QVariantList{QVariantMap{
                          {"id", "l"}, {"transfer_id", "t1"}, {"product_id", "p"}, {"quantity_sent", 2}}});
        QTest::newRow("line without cost") << noCost;
        // Photos must be a comma text, so a list is refused here, unlike the lists a role's
        // permissions accept.
        QVariantMap photosList = base;
        photosList.insert("sender_photos", QVariantList{"a.jpg"});
        QTest::newRow("photos not a text") << photosList;
        // Line ids in a text are no substitute for the lines. Leaving the key out altogether is
        // allowed, as shown above.
        QVariantMap itemsText = base;
        itemsText.insert("items", "l1,l2");
        QTest::newRow("items not a list") << itemsText;
        QVariantMap noTarget = base;
        noTarget.remove("to_warehouse_id");
        QTest::newRow("without target warehouse") << noTarget;
    }
    void unreadableTransfersFail() {
        QFETCH(QVariantMap, row);
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, Transfer::fromJson(row));
    }

    void arrivalShapeAndTotals() {
        const QDateTime at(QDate(2025, 3, 1), QTime(10, 0));
        // The record is built straight from its fields, with no row to read. Fields left out keep
        // the defaults of Data, among them a draft status and no lines.
        const Arrival draft(Arrival::Data{.id = "a1",
                                          .companyId = "c1",
                                          .date = at,
                                          .warehouseId = "w1",
                                          .createdAt = at,
                                          .updatedAt = at});
        const QJsonObject json = draft.toJson();
        // An unset employee is left out of the JSON, while the other unset fields below are
        // written as null. A reader therefore has to cope with the missing key.
        QVERIFY(!json.contains("employee_id"));
        for (const char* none : {"invoice_number", "supplier_id", "supplier_name", "notes"})
            QVERIFY2(json.contains(none) && json.value(none).isNull(), none);
        QCOMPARE(json.value("status").toString(), QStringLiteral("draft"));
        QCOMPARE(json.value("items").toArray().size(), 0);
        QCOMPARE(json.value("date").toString(), QStringLiteral("2025-03-01T10:00:00.000000"));
        QCOMPARE(draft.calculatedTotalAmount(), 0.0);

        const ArrivalItem tea(ArrivalItem::Data{.id = "i1",
                                                .arrivalId = "a1",
                                                .productId = "p1",
                                                .productName = "Чай",
                                                .quantity = 3,
                                                .costPrice = 80.0,
                                                .sellingPrice = 120.0});
        // The copy takes a new quantity and cost and keeps the rest of the tea line, including its
        // selling price and its id "i1".
        const ArrivalItem coffee = tea.copyWith({.quantity = 2, .costPrice = 250.5});
        QCOMPARE(coffee.sellingPrice(), 120.0);
        QCOMPARE(coffee.quantity(), 2);
        const Arrival posted = draft.copyWith({.items = QList<ArrivalItem>{tea, coffee},
                                               .status = ArrivalStatus::completed,
                                               .totalAmount = 741.0,
                                               .notes = QStringLiteral("от поставщика")});
        // The lines give 240 + 501 = 741, the same as the stored total passed above. Cost prices
        // are used, not the selling price of 120.
        QCOMPARE(posted.calculatedTotalAmount(), 3 * 80.0 + 2 * 250.5);
        const QJsonObject postedJson = posted.toJson();
        QCOMPARE(postedJson.value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(postedJson.value("notes").toString(), QStringLiteral("от поставщика"));
        QCOMPARE(postedJson.value("items").toArray()[0].toObject().size(), 9);
        QCOMPARE(posted.id(), draft.id());
        QCOMPARE(posted.updatedAt(), draft.updatedAt());
        QVERIFY(posted != draft);

        // With an employee set, the key that the draft left out appears.
        const Arrival byEmployee = Arrival(Arrival::Data{.id = "a2", .companyId = "c1", .employeeId = "e1"});
        QCOMPARE(byEmployee.toJson().value("employee_id").toString(), QStringLiteral("e1"));
        QCOMPARE(draft.copyWith({.notes = QStringLiteral("комментарий")}),
                 draft);  // notes are not part of equality
    }

    // The list is compared by position, so changing the order of the reasons fails even when the
    // set stays the same. A name that is not on the list gives no value, unlike a transfer's
    // status, which falls back to a default.
    void writeOffReasonsInPickerOrder() {
        const QList<std::pair<QString, QString>> expected{{"damage", "Брак"},
                                                          {"expired", "Истечение срока"},
                                                          {"spoilage", "Порча"},
                                                          {"loss", "Утеря"},
                                                          {"other", "Прочее"}};
        // The sizes are compared first. A mismatch ends the test here, before the loop could index
        // past the end of a shorter list.
        QCOMPARE(allWriteOffReasons().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // Name, label and icon are looked up from the same value, and the name must lead back
            // to it, so a new reason needs an entry in all of these functions.
            const WriteOffReason r = allWriteOffReasons().at(i);
            QCOMPARE(writeOffReasonName(r), expected[i].first);
            QCOMPARE(writeOffReasonLabel(r), expected[i].second);
            QCOMPARE(writeOffReasonFromName(expected[i].first), std::optional<WriteOffReason>(r));
            QVERIFY(!writeOffReasonIcon(r).isEmpty());
        }
        // The sale's ingredient write-off and stray texts are no reason a user picked.
        for (const QString& other : {QString("production_usage"), QString("Damage"), QString()})
            QCOMPARE(writeOffReasonFromName(other), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestStockDocuments)
#include "tst_stock_documents.moc"
