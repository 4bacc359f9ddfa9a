/*
 * Runs stock audits on the local database. An audit starts as a copy of a warehouse's products,
 * one line per product; counts are entered line by line, and completion turns them into product
 * stock. User changes are made in a write transaction that also queues the matching backend
 * change, so the local rows and the queue stay in step. Reads go the other way: lists ask the
 * backend first and fall back to local rows, while a single audit merges backend lines into local
 * ones. Both keep local changes that have not been sent.
 */
#include "data/audit_repository.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/backend/postgrest_query.h"
#include "data/backend/supabase.h"
#include "data/backend_row_cache.h"
#include "data/power_sync_db.h"
#include "data/repository_queue.h"
#include "data/row_columns.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace velkaro {

Q_LOGGING_CATEGORY(lcAudits, "velkaro.audits")

namespace {

// These names serve as local tables, queue entries and backend tables. unsyncedCounts and
// completeAudit also spell some of them out in SQL and queue ids, so a changed name must be
// changed there too.
const QString kAudits = QStringLiteral("audits");
const QString kAuditItems = QStringLiteral("audit_items");
const QString kProducts = QStringLiteral("products");
const QString kUpsert = QStringLiteral("upsert");
const QString kUpdate = QStringLiteral("update");

// The columns of a new audit's row; valuesOf takes the same list, so names and values stay in
// step. completed_at is left out because a new audit has no end yet.
const QStringList kAuditColumns{"id",          "company_id", "warehouse_id",  "warehouse_name", "employee_id",
                                "employee_name", "type",     "status",        "category_id",    "category_name",
                                "started_at",  "created_at", "updated_at"};
// What a list read keeps of a backend row: everything but the notes.
const QStringList kCachedAuditColumns{"id",          "company_id",    "warehouse_id", "warehouse_name",
                                      "employee_id", "employee_name", "type",         "status",
                                      "category_id", "category_name", "started_at",   "completed_at",
                                      "created_at",  "updated_at"};
// Used both for creating a line and for merging one. The merge replaces the whole row, so a column
// missing here would lose its local value.
const QStringList kLineColumns{"id",
                               "audit_id",
                               "product_id",
                               "product_name",
                               "product_sku",
                               "product_barcode",
                               "product_image_url",
                               "snapshot_quantity",
                               "movements_during_audit",
                               "actual_quantity",
                               "cost_price",
                               "is_checked",
                               "comment",
                               "photos",
                               "created_at"};
// The picture address stays on this device.
const QStringList kQueuedLineKeys{"id",          "audit_id",          "product_id",
                                  "product_name", "product_sku",      "product_barcode",
                                  "snapshot_quantity", "movements_during_audit", "actual_quantity",
                                  "cost_price",  "is_checked",        "comment",
                                  "photos",      "created_at"};

// Shared by the first read, the re-read inside the merge and the merged result, so the lines keep
// the same order whichever of them is shown.
const QString kLocalLines = QStringLiteral("SELECT * FROM audit_items WHERE audit_id = ? ORDER BY product_name");

// Covers both a key that is absent from the map and a stored NULL or JSON null.
bool isNone(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Empty text counts as missing too; this is used for picture addresses, where "" is no picture.
bool isBlank(const QVariant& v) {
    return isNone(v) || v.toString().isEmpty();
}

// Unlike isBlank, this keeps an empty text as a value; only a missing one becomes nullopt.
std::optional<QString> optText(const QVariant& v) {
    if (isNone(v)) return std::nullopt;
    return v.toString();
}

// Whole pieces: a real count is cut toward zero, none is 0.
int wholeOr0(const QVariant& v) {
    // With the cut toward zero, 2.9 gives 2 and -2.9 gives -2. Text that is not a number also ends
    // as 0.
    if (isNone(v)) return 0;
    return int(v.toDouble());
}

// The same two statuses are written out in openStatuses and in the drafts query of readLocalList;
// the three must change together.
bool isOpen(const QString& status) {
    return status == QLatin1String("draft") || status == QLatin1String("inProgress");
}

// Received minus sold pieces of every line's product since the audit's start, in its warehouse.
void recalcIn(Transaction& tx, const QString& auditId) {
    // The start time and the warehouse limit both sums below, so pieces moved earlier or elsewhere
    // are not counted.
    const auto audit =
        tx.getOptional(QStringLiteral("SELECT started_at, warehouse_id FROM audits WHERE id = ?"), {auditId});
    // An unknown audit leaves everything unchanged and raises no error.
    if (!audit) return;
    const QVariant startedAt = audit->value(QStringLiteral("started_at"));
    const QVariant warehouse = audit->value(QStringLiteral("warehouse_id"));
    const Rows lines =
        tx.getAll(QStringLiteral("SELECT id, product_id FROM audit_items WHERE audit_id = ?"), {auditId});
    for (const Row& line : lines) {
        const QVariant product = line.value(QStringLiteral("product_id"));
        // COALESCE makes the sum 0 when nothing was sold. A sale without a status counts as
        // completed. The start was written as text, so the time test needs sales and arrivals to
        // store their times in the same form.
        const Row sold = tx.get(
            QStringLiteral("SELECT COALESCE(SUM(si.quantity), 0) AS n FROM sale_items si JOIN sales s ON "
                           "si.sale_id = s.id WHERE si.product_id = ? AND s.created_at >= ? AND s.warehouse_id = ? "
                           "AND (s.status = 'completed' OR s.status IS NULL)"),
            {product, startedAt, warehouse});
        // Receipts count in any state except cancelled or draft, including those without a status.
        const Row received = tx.get(
            QStringLiteral("SELECT COALESCE(SUM(ai.quantity), 0) AS n FROM arrival_items ai JOIN arrivals a ON "
                           "ai.arrival_id = a.id WHERE ai.product_id = ? AND a.created_at >= ? AND "
                           "a.warehouse_id = ? AND (a.status IS NULL OR a.status NOT IN ('cancelled', 'draft'))"),
            {product, startedAt, warehouse});
        // With 12 received and 5 sold the result is 7; with none received and 3 sold it is -3, so
        // a negative figure is normal.
        const int movements = wholeOr0(received.value(QStringLiteral("n"))) - wholeOr0(sold.value(QStringLiteral("n")));
        // The figure is replaced, not added to, so a second run gives the same result instead of
        // doubling it. Nothing is queued.
        tx.execute(QStringLiteral("UPDATE audit_items SET movements_during_audit = ? WHERE id = ?"),
                   {movements, line.value(QStringLiteral("id"))});
    }
}

// Ids of lines whose count still waits in the write queue (or is being pushed).
QSet<QString> unsyncedCounts(Transaction& tx, const QStringList& lineIds) {
    QSet<QString> out;
    // The queue table may not exist yet, and selecting from it would then fail; no table means
    // nothing is waiting.
    if (!tx.getOptional(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sync_outbox'")))
        return out;
    // Only updates are looked for, as scanItem and updateActualQuantity queue them. The upsert
    // queued at creation holds no count, so it gives a line no protection here.
    const Rows rows = tx.getAll(QStringLiteral(
        "SELECT json_extract(payload, '$.id') AS id FROM sync_outbox WHERE synced_at IS NULL AND table_name = "
        "'audit_items' AND operation = 'update'"));
    // The query returns waiting lines of every audit, so they are narrowed to the ones asked for.
    // The set also folds several queued counts of one line into one id.
    const QSet<QString> wanted(lineIds.begin(), lineIds.end());
    for (const Row& r : rows) {
        const QString id = r.value(QStringLiteral("id")).toString();
        if (wanted.contains(id)) out.insert(id);
    }
    return out;
}

// Both the number and the flag are compared: a line going from uncounted to a checked 0 has
// changed. A missing count and a count of 0 are different values here.
bool sameCount(const Row& a, const Row& b) {
    return a.value(QStringLiteral("actual_quantity")) == b.value(QStringLiteral("actual_quantity")) &&
           a.value(QStringLiteral("is_checked")).toInt() == b.value(QStringLiteral("is_checked")).toInt();
}

// One backend line over the local one (or none). `keepLocalCount`: the local count has not reached the
// backend yet, so the backend's value is older.
QVariantMap mergedLine(const QJsonObject& backend, const std::optional<Row>& local, bool keepLocalCount) {
    const QVariantMap b = backend.toVariantMap();
    const QVariantMap l = local ? *local : QVariantMap();
    // The backend's value wins unless it is missing; then the local value fills the gap, so a
    // merge does not blank out what only this device knows.
    auto pick = [&](const char* column) {
        const QString c = QString::fromLatin1(column);
        return isNone(b.value(c)) ? l.value(c) : b.value(c);
    };
    // The backend sends the flag as a boolean, while the local row holds 0 or 1; hence the two
    // different readings.
    const bool backendChecked = b.value(QStringLiteral("is_checked")).toBool();
    const bool localChecked = local && l.value(QStringLiteral("is_checked")).toInt() == 1;
    QVariantMap row;
    row.insert(QStringLiteral("id"), b.value(QStringLiteral("id")));
    for (const char* c : {"audit_id", "product_id", "product_name", "product_sku", "product_barcode", "comment",
                          "photos", "created_at"})
        row.insert(QString::fromLatin1(c), pick(c));
    // Backend times are turned into the local text form before they are stored. A missing time
    // stays missing.
    if (!isNone(row.value(QStringLiteral("created_at"))))
        row.insert(QStringLiteral("created_at"), localTimeText(row.value(QStringLiteral("created_at")).toString()));
    // A line checked on either side counts as checked; the only exception is the unsent local
    // count handled below.
    row.insert(QStringLiteral("is_checked"), (backendChecked || localChecked) ? 1 : 0);
    // A local check the backend does not know of brings its own number. Backend unchecked and
    // local checked with 7 gives 7; backend checked with 5 and local checked with 7, with nothing
    // unsent, gives 5.
    if (keepLocalCount || (localChecked && !backendChecked))
        row.insert(QStringLiteral("actual_quantity"), l.value(QStringLiteral("actual_quantity")));
    else
        row.insert(QStringLiteral("actual_quantity"), pick("actual_quantity"));
    // An unsent count keeps its own flag as well, overriding the either-side rule above, so number
    // and flag come from the same source.
    if (keepLocalCount && local) row.insert(QStringLiteral("is_checked"), localChecked ? 1 : 0);
    // The queued line never carries the picture address, so an empty one from the backend is to be
    // expected and must not wipe the local one.
    row.insert(QStringLiteral("product_image_url"), isBlank(b.value(QStringLiteral("product_image_url")))
                                                        ? l.value(QStringLiteral("product_image_url"))
                                                        : b.value(QStringLiteral("product_image_url")));
    // Unlike the count below, a missing starting stock is stored as 0, because the audit's
    // arithmetic needs a number.
    const QVariant snapshot = pick("snapshot_quantity");
    row.insert(QStringLiteral("snapshot_quantity"), isNone(snapshot) ? QVariant(0) : QVariant(wholeOr0(snapshot)));
    const QVariant cost = pick("cost_price");
    row.insert(QStringLiteral("cost_price"), isNone(cost) ? 0.0 : cost.toDouble());
    // Counted on this device only: the backend keeps the 0 of the creation.
    const QVariant movements = local ? l.value(QStringLiteral("movements_during_audit"))
                                     : b.value(QStringLiteral("movements_during_audit"));
    row.insert(QStringLiteral("movements_during_audit"), wholeOr0(movements));
    const QVariant count = row.value(QStringLiteral("actual_quantity"));
    // A missing count stays missing and is not turned into 0: none means not counted yet, 0 means
    // counted and nothing found.
    if (!isNone(count)) row.insert(QStringLiteral("actual_quantity"), wholeOr0(count));
    return row;
}

QList<AuditItem> itemsOf(const Rows& rows) {
    QList<AuditItem> items;
    for (const Row& r : rows) items << AuditItem::fromJson(r);
    return items;
}

// Handed to orWhere, so a row matches when it has either status.
QList<postgrest::Condition> openStatuses() {
    return {{QStringLiteral("status"), QStringLiteral("eq"), QStringLiteral("draft")},
            {QStringLiteral("status"), QStringLiteral("eq"), QStringLiteral("inProgress")}};
}

// Built once and shared by all list reads. readBackendList copies it before setting its own mark,
// so one read does not change another's. The values are positional and must follow the field order
// of CacheTarget.
const CacheTarget& auditsTarget() {
    static const CacheTarget t{kAudits, kCachedAuditColumns, CacheTarget::Existing::Merge,
                               CacheTarget::Missing::WriteNull, true, {}, {}};
    return t;
}

// The rows and the record of a new audit. Built outside the coroutine: GCC 12 destroys the elements
// of an initializer list in a coroutine frame twice.
struct NewAudit {
    // Header and lines are keyed by column name and feed both the inserts and the queue; the audit
    // is the same data as the record handed back to the caller.
    QVariantMap header;
    QList<QVariantMap> lines;
    Audit audit;
};

// Builds the database rows and the returned record side by side from the same values, so the
// caller gets the audit as stored without reading it back. Nothing is written here. An empty
// snapshot gives an audit without lines.
NewAudit buildAudit(const QString& id, const QDateTime& nowTime, const QString& companyId,
                    const std::optional<QString>& employeeId, const std::optional<QString>& employeeName,
                    const QString& warehouseId, const std::optional<QString>& warehouseName,
                    const QList<QVariantMap>& snapshot) {
    // One instant serves the header and all lines, as text in the rows and as a date in the
    // record.
    const QString now = json::formatDateTime(nowTime);
    NewAudit out;
    out.header = QVariantMap{{"id", id},
                             {"company_id", companyId},
                             {"warehouse_id", warehouseId},
                             {"warehouse_name", json::variant(warehouseName)},
                             {"employee_id", json::variant(employeeId)},
                             {"employee_name", json::variant(employeeName)},
                             {"type", auditTypeName(AuditType::full)},
                             {"status", auditStatusName(AuditStatus::inProgress)},
                             {"category_id", QVariant()},
                             {"category_name", QVariant()},
                             {"started_at", now},
                             {"created_at", now},
                             {"updated_at", now}};
    QList<AuditItem> items;
    for (const QVariantMap& p : snapshot) {
        const int quantity = wholeOr0(p.value(QStringLiteral("quantity")));
        // A product without a cost price is valued at 0.0, in the row as well as in the record.
        const double cost = isNone(p.value(QStringLiteral("cost_price"))) ? 0.0 : p.value("cost_price").toDouble();
        // Each line gets its own id here, because later counts and the merge find it by that id.
        // The count starts as none, so completion skips the line until somebody counts it.
        const QVariantMap line{{"id", newUuid()},
                               {"audit_id", id},
                               {"product_id", p.value(QStringLiteral("id")).toString()},
                               {"product_name", p.value(QStringLiteral("name"))},
                               {"product_sku", p.value(QStringLiteral("sku"))},
                               {"product_barcode", p.value(QStringLiteral("barcode"))},
                               {"product_image_url", p.value(QStringLiteral("image_url"))},
                               {"snapshot_quantity", quantity},
                               {"movements_during_audit", 0},
                               {"actual_quantity", QVariant()},
                               {"cost_price", cost},
                               {"is_checked", 0},
                               {"comment", QVariant()},
                               {"photos", QVariant()},
                               {"created_at", now}};
        out.lines << line;
        AuditItem::Data d;
        d.id = line.value("id").toString();
        d.auditId = id;
        d.productId = line.value("product_id").toString();
        // A product without a name becomes an empty name in the record, while the stored row keeps
        // the missing value.
        d.productName = line.value("product_name").toString();
        d.productSku = optText(line.value("product_sku"));
        d.productBarcode = optText(line.value("product_barcode"));
        d.productImageUrl = optText(line.value("product_image_url"));
        d.snapshotQuantity = quantity;
        d.costPrice = cost;
        items << AuditItem(std::move(d));
    }

    Audit::Data a;
    a.id = id;
    a.companyId = companyId;
    a.warehouseId = warehouseId;
    a.warehouseName = warehouseName;
    a.employeeId = employeeId;
    a.employeeName = employeeName;
    a.type = AuditType::full;
    a.status = AuditStatus::inProgress;
    a.items = items;
    a.startedAt = nowTime;
    a.createdAt = nowTime;
    a.updatedAt = nowTime;
    out.audit = Audit(std::move(a));
    return out;
}

}  // namespace

// The client may be null: snapshots, pictures and single audits then use local data only, and
// lists are read from the local copy. The default clock is the system's local time.
AuditRepository::AuditRepository(PowerSyncDb* db, SyncOutbox* outbox, SupabaseClient* client)
    : m_db(db), m_outbox(requireQueue(db, outbox)), m_client(client), m_now([] { return QDateTime::currentDateTime(); }) {}

// Gives the same text form as the times written by buildAudit. Callers take it once per operation,
// so all rows of that operation carry one time.
QString AuditRepository::nowText() const {
    return json::formatDateTime(m_now());
}

// The local products are the first choice, and an error reading them reaches the caller. The
// backend is asked only when the warehouse has no local products and there is a client.
QCoro::Task<QList<QVariantMap>> AuditRepository::snapshotRows(QString warehouseId) {
    QList<QVariantMap> rows;
    QVariantList params;
    params << warehouseId;
    for (const Row& r : co_await m_db->getAll(
             QStringLiteral("SELECT id, name, sku, barcode, quantity, cost_price, image_url FROM products WHERE "
                            "warehouse_id = ? ORDER BY name"),
             params))
        rows << r;
    if (!rows.isEmpty() || !m_client) co_return rows;
    try {
        const QJsonArray remote = co_await m_client->from(kProducts)
                                      .select(QStringLiteral("id, name, sku, barcode, quantity, cost_price, image_url"))
                                      .eq(QStringLiteral("warehouse_id"), warehouseId)
                                      .order(QStringLiteral("name"))
                                      .fetchAll();
        for (const QJsonValue& v : remote) rows << v.toObject().toVariantMap();
    } catch (const std::exception& e) {
        qCWarning(lcAudits).noquote() << "[AuditRepository] Product snapshot fallback failed:" << errorText(e);
        // A failed fallback ends as an empty list, never a partial one. createAudit then still
        // stores the audit, but without lines.
        rows.clear();
    }
    co_return rows;
}

// Gathers everything first, the products and then any missing pictures, and only then opens the
// write transaction, so no network wait happens inside it.
QCoro::Task<Audit> AuditRepository::createAudit(QString companyId, std::optional<QString> employeeId,
                                                std::optional<QString> employeeName, QString warehouseId,
                                                std::optional<QString> warehouseName) {
    const QDateTime nowTime = m_now();
    const QString id = newUuid();
    // Removes the text "owner-" from the id, so "owner-12" is stored as "12"; an id without it is
    // unchanged.
    if (employeeId) employeeId = QString(*employeeId).remove(QStringLiteral("owner-"));

    QList<QVariantMap> snapshot = co_await snapshotRows(warehouseId);

    // Rows without a picture take the backend's, when it has one.
    QVariantList missing;
    for (const QVariantMap& r : snapshot)
        if (isBlank(r.value(QStringLiteral("image_url")))) missing << r.value(QStringLiteral("id"));
    // The backend is asked only for products that lack a picture; when none does, no request is
    // made.
    if (!missing.isEmpty() && m_client) {
        try {
            const QJsonArray pictures = co_await m_client->from(kProducts)
                                            .select(QStringLiteral("id, image_url"))
                                            .in(QStringLiteral("id"), missing)
                                            .order(QStringLiteral("id"))
                                            .fetchAll();
            QHash<QString, QString> byId;
            for (const QJsonValue& v : pictures) {
                const QJsonObject o = v.toObject();
                const QString url = o.value(QStringLiteral("image_url")).toString();
                // Empty addresses are left out, so finding an id in the table means there is a
                // real picture for it.
                if (!url.isEmpty()) byId.insert(o.value(QStringLiteral("id")).toString(), url);
            }
            for (QVariantMap& r : snapshot) {
                const QString pid = r.value(QStringLiteral("id")).toString();
                // Only blank pictures are filled; one that is already in the snapshot is not
                // replaced.
                if (isBlank(r.value(QStringLiteral("image_url"))) && byId.contains(pid))
                    r.insert(QStringLiteral("image_url"), byId.value(pid));
            }
        } catch (const std::exception& e) {
            // Pictures are optional: after a failure the audit is created with the ones already at
            // hand.
            qCWarning(lcAudits).noquote() << "[AuditRepository] Could not hydrate audit images:" << errorText(e);
        }
    }

    const NewAudit built = buildAudit(id, nowTime, companyId, employeeId, employeeName, warehouseId, warehouseName,
                                      snapshot);
    const QVariantMap header = built.header;
    const QList<QVariantMap> lines = built.lines;
    SyncOutbox* outbox = m_outbox;
    // Works on its own copies of the rows. The header comes before its lines both in the tables
    // and in the queue, because the lines refer to it by audit_id.
    auto store = [header, lines, outbox](Transaction& tx) {
        const DocumentScope document(tx);
        tx.execute(insertSql(QStringLiteral("INSERT"), kAudits, kAuditColumns), valuesOf(header, kAuditColumns));
        for (const QVariantMap& line : lines)
            tx.execute(insertSql(QStringLiteral("INSERT"), kAuditItems, kLineColumns), valuesOf(line, kLineColumns));
        outbox->enqueueIn(tx, kAudits, kUpsert, header);
        for (QVariantMap line : lines) {
            // The queued form differs from the stored one: a real boolean instead of 0, and empty
            // text in place of missing photos or a missing name. The loop works on a copy, so the
            // local rows keep their values.
            line.insert(QStringLiteral("is_checked"), false);
            line.insert(QStringLiteral("photos"), QString());
            if (isNone(line.value(QStringLiteral("product_name")))) line.insert(QStringLiteral("product_name"), QString());
            outbox->enqueueIn(tx, kAuditItems, kUpsert, only(line, kQueuedLineKeys));
        }
    };
    try {
        co_await m_db->writeTransaction(store);
    } catch (const std::exception& e) {
        // Logged here and passed on, so the caller does not go on with an audit that was not
        // stored.
        qCWarning(lcAudits).noquote() << "AuditRepository createAudit error:" << errorText(e);
        throw;
    }
    qCDebug(lcAudits).noquote() << "[AuditRepository] Audit created:" << id << "lines:" << lines.size();

    Audit result = built.audit;
    co_return result;
}

// Refreshes only the local movement figures; no backend change is queued. completeAudit does its
// own recount, so it does not depend on this having been called.
QCoro::Task<> AuditRepository::recalcMovements(QString auditId) {
    // Named: GCC 12 destroys a temporary lambda in a co_await expression twice.
    auto recount = [auditId](Transaction& tx) { recalcIn(tx, auditId); };
    co_await m_db->writeTransaction(recount);
}

// Checks that the audit is open, recounts movements, sets the stock of each counted product and
// closes the audit, all in one transaction. The result is false for an unknown or closed audit and
// also after an error, which is logged instead of raised.
QCoro::Task<bool> AuditRepository::completeAudit(QString auditId) {
    const QString now = nowText();
    SyncOutbox* outbox = m_outbox;
    auto complete = [auditId, now, outbox](Transaction& tx) -> bool {
        const DocumentScope document(tx);
        // Read inside the transaction: of two overlapping completions only the first finds it open.
        const auto audit = tx.getOptional(QStringLiteral("SELECT status FROM audits WHERE id = ?"), {auditId});
        // Leaves before the first write, so a refused completion changes no row and queues
        // nothing.
        if (!audit || !isOpen(audit->value(QStringLiteral("status")).toString())) return false;
        // Must come before the lines are read: their movement figure is part of the replaced stock
        // for products without a local row.
        recalcIn(tx, auditId);
        // Lines that nobody counted are left out, so their products keep their stock; a missing
        // count is not taken as 0.
        const Rows counted = tx.getAll(
            QStringLiteral("SELECT product_id, actual_quantity, snapshot_quantity, movements_during_audit FROM audit_items "
                           "WHERE audit_id = ? AND is_checked = 1 AND actual_quantity IS NOT NULL ORDER BY product_name"),
            {auditId});
        for (const Row& line : counted) {
            // The count is the new stock; what moved meanwhile is already in it.
            const qint64 count = line.value(QStringLiteral("actual_quantity")).toLongLong();
            // Counts are stored as entered and are brought into range only here: -3 becomes 0, and
            // anything above kMaxQuantity becomes that limit.
            const qint64 quantity = std::clamp<qint64>(count, 0, kMaxQuantity);
            const QVariant product = line.value(QStringLiteral("product_id"));
            // Read before the update below; afterwards it would return the new quantity and the
            // difference would come out as 0.
            const std::optional<Row> before =
                tx.getOptional(QStringLiteral("SELECT quantity FROM products WHERE id = ?"), {product});
            const ExecuteResult r = tx.execute(
                QStringLiteral("UPDATE products SET quantity = ?, updated_at = ? WHERE id = ?"), {quantity, now, product});
            // A product without a local row (an audit of a warehouse listed from the backend) still gets
            // its count on the backend; only one deleted here has nothing to send.
            const bool deletedHere =
                r.changes == 0 && tx.getOptional(QStringLiteral("SELECT 1 FROM sync_outbox WHERE id = ?"),
                                                 {QStringLiteral("products:") + product.toString() +
                                                  QStringLiteral(":delete")});
            if (deletedHere) continue;
            // The count moves the stock by its difference from the figure it replaces, so sales made on
            // other tills meanwhile still count on the backend. Without a local row, that figure is the
            // audit's own: the stock at its start and what moved since.
            const qint64 replaced = before ? before->value(QStringLiteral("quantity")).toLongLong()
                                           : line.value(QStringLiteral("snapshot_quantity")).toLongLong() +
                                                 line.value(QStringLiteral("movements_during_audit")).toLongLong();
            // A local stock of 10 and a count of 8 send -2. Without a local row, a starting stock
            // of 10, movements of 3 and a count of 12 send 12 - 13 = -1.
            outbox->enqueueMove(tx, kProducts, product.toString(), {{QStringLiteral("quantity"), quantity - replaced}},
                                true);
        }
        // The audit is closed in the same transaction as the stock change. If a write fails, it
        // stays open and completion can be tried again.
        tx.execute(QStringLiteral("UPDATE audits SET status = ?, completed_at = ?, updated_at = ? WHERE id = ?"),
                   {auditStatusName(AuditStatus::completed), now, now, auditId});
        outbox->enqueueIn(tx, kAudits, kUpdate,
                          {{"id", auditId},
                           {"status", auditStatusName(AuditStatus::completed)},
                           {"completed_at", now},
                           {"updated_at", now}});
        return true;
    };
    bool ok = false;
    try {
        ok = co_await m_db->writeTransaction(complete);
    } catch (const std::exception& e) {
        qCWarning(lcAudits).noquote() << "completeAudit error:" << errorText(e);
        co_return false;
    }
    if (!ok) qCWarning(lcAudits).noquote() << "completeAudit error: the audit is not open:" << auditId;
    co_return ok;
}

// Reads the local audit first and then tries to bring in the backend's lines. An unknown id gives
// nullopt, and errors of the first local reads reach the caller; once the backend is involved, a
// failure only means the local version is returned.
QCoro::Task<std::optional<Audit>> AuditRepository::getAuditWithItems(QString auditId) {
    QVariantList params;
    params << auditId;
    const auto header = co_await m_db->getOptional(QStringLiteral("SELECT * FROM audits WHERE id = ?"), params);
    if (!header) co_return std::nullopt;
    const Audit audit = Audit::fromJson(*header);
    const Rows localLines = co_await m_db->getAll(kLocalLines, params);
    const Audit local = audit.copyWith(itemsOf(localLines));
    if (!m_client) co_return local;

    // Counts still queued now may reach the backend while it is read; they stay local all the same.
    QStringList ids;
    for (const Row& r : localLines) ids << r.value(QStringLiteral("id")).toString();
    auto queued = [ids](Transaction& tx) { return unsyncedCounts(tx, ids); };
    const QSet<QString> queuedBefore = co_await m_db->writeTransaction(queued);

    try {
        const QJsonArray remote =
            co_await m_client->from(kAuditItems).select().eq(QStringLiteral("audit_id"), auditId).order("id").fetchAll();
        // An empty answer is not taken as a deletion: the local lines stay and are returned.
        if (remote.isEmpty()) co_return local;
        QHash<QString, Row> before;
        // Keeps the lines as they were before the request, so the merge can tell which counts
        // changed while it was running.
        for (const Row& r : localLines) before.insert(r.value(QStringLiteral("id")).toString(), r);
        auto merge = [remote, before, queuedBefore, auditId](Transaction& tx) -> Rows {
            QHash<QString, Row> current;
            QStringList currentIds;
            // The lines are read again inside the transaction, because scans may have changed them
            // while the backend was answering.
            for (const Row& r : tx.getAll(kLocalLines, {auditId})) {
                current.insert(r.value(QStringLiteral("id")).toString(), r);
                currentIds << r.value(QStringLiteral("id")).toString();
            }
            const QSet<QString> queuedNow = unsyncedCounts(tx, currentIds);
            for (const QJsonValue& v : remote) {
                const QJsonObject b = v.toObject();
                const QString id = b.value(QStringLiteral("id")).toString();
                // A row without an id cannot be matched to a line and is skipped.
                if (id.isEmpty()) continue;
                std::optional<Row> local;
                if (current.contains(id)) local = current.value(id);
                // A count made while the backend was read is newer than what it answered.
                const bool changedMeanwhile = local && before.contains(id) && !sameCount(before.value(id), *local);
                // Both looks at the queue are needed. A count waiting before the request may have
                // been sent since, so only the first look finds it; a count entered during the
                // request shows up only in the second or as a changed value.
                const bool keep = local && (queuedBefore.contains(id) || queuedNow.contains(id) || changedMeanwhile);
                const QVariantMap row = mergedLine(b, local, keep);
                tx.execute(insertSql(QStringLiteral("INSERT OR REPLACE"), kAuditItems, kLineColumns),
                           valuesOf(row, kLineColumns));
            }
            // Read back from the table, so the result also holds local lines the backend did not
            // mention.
            return tx.getAll(kLocalLines, {auditId});
        };
        const Rows merged = co_await m_db->writeTransaction(merge);
        // Only the lines come from the merge; the audit's own fields are still those of the local
        // row.
        const Audit withMerged = audit.copyWith(itemsOf(merged));
        co_return withMerged;
    } catch (const std::exception& e) {
        // This also catches a failed merge transaction; the lines read at the start are then
        // returned.
        qCWarning(lcAudits).noquote() << "[AuditRepository] Remote sync skipped:" << errorText(e);
    }
    co_return local;
}

// The first scan of an unchecked line sets the count to 1, whatever it held before, and the next
// ones make it 2, 3 and so on. A checked line without a number also goes to 1.
QCoro::Task<> AuditRepository::scanItem(QString lineId) {
    SyncOutbox* outbox = m_outbox;
    auto scan = [lineId, outbox](Transaction& tx) {
        // One statement: overlapping scans each add one to whatever the line holds at that moment.
        const ExecuteResult r = tx.execute(
            QStringLiteral("UPDATE audit_items SET actual_quantity = CASE WHEN is_checked = 1 THEN "
                           "COALESCE(actual_quantity, 0) + 1 ELSE 1 END, is_checked = 1 WHERE id = ?"),
            {lineId});
        // No line has this id, so there is nothing to read back or queue.
        if (r.changes == 0) return;
        // The database worked out the new count, so it is read back in the same transaction. The
        // queue carries the total, not the step of one.
        const Row now = tx.get(QStringLiteral("SELECT actual_quantity FROM audit_items WHERE id = ?"), {lineId});
        outbox->enqueueIn(tx, kAuditItems, kUpdate,
                          {{"id", lineId}, {"actual_quantity", now.value(QStringLiteral("actual_quantity"))},
                           {"is_checked", true}});
    };
    co_await m_db->writeTransaction(scan);
}

// Replaces the count instead of adding to it and marks the line as checked, even for 0. The number
// is stored as given; completeAudit limits its range.
QCoro::Task<> AuditRepository::updateActualQuantity(QString lineId, int count) {
    SyncOutbox* outbox = m_outbox;
    auto store = [lineId, count, outbox](Transaction& tx) {
        const ExecuteResult r = tx.execute(
            QStringLiteral("UPDATE audit_items SET actual_quantity = ?, is_checked = 1, comment = NULL, photos = NULL "
                           "WHERE id = ?"),
            {count, lineId});
        if (r.changes == 0) return;
        // The emptied comment and photos are queued with the count, so that the clearing reaches
        // the backend too.
        outbox->enqueueIn(tx, kAuditItems, kUpdate,
                          {{"id", lineId},
                           {"actual_quantity", count},
                           {"is_checked", true},
                           {"comment", QVariant()},
                           {"photos", QVariant()}});
    };
    co_await m_db->writeTransaction(store);
}

QCoro::Task<> AuditRepository::saveDraft(QString auditId) {
    co_await setStatus(auditId, AuditStatus::draft, QStringLiteral("saveDraft"));
}

QCoro::Task<> AuditRepository::resumeAudit(QString auditId) {
    co_await setStatus(auditId, AuditStatus::inProgress, QStringLiteral("resumeAudit"));
}

// Only the audit's own row changes: its lines stay stored and no product stock is touched.
QCoro::Task<> AuditRepository::cancelAudit(QString auditId) {
    co_await setStatus(auditId, AuditStatus::cancelled, QStringLiteral("cancelAudit"));
}

// The shared path of saveDraft, resumeAudit and cancelAudit; `what` only names the caller in the
// log. An error is logged and raised again, while an unknown id passes without either.
QCoro::Task<> AuditRepository::setStatus(QString auditId, AuditStatus status, QString what) {
    const QString now = nowText();
    SyncOutbox* outbox = m_outbox;
    try {
        auto write = [auditId, status, now, outbox](Transaction& tx) {
            const QString name = auditStatusName(status);
            QVariantMap change{{"id", auditId}, {"status", name}, {"updated_at", now}};
            ExecuteResult r;
            // Cancelling ends the audit, so it also records the end time, with the same value in
            // the local row and the queued change.
            if (status == AuditStatus::cancelled) {
                change.insert(QStringLiteral("completed_at"), now);
                r = tx.execute(
                    QStringLiteral("UPDATE audits SET status = ?, completed_at = ?, updated_at = ? WHERE id = ?"),
                    {name, now, now, auditId});
            } else {
                r = tx.execute(QStringLiteral("UPDATE audits SET status = ?, updated_at = ? WHERE id = ?"),
                               {name, now, auditId});
            }
            // Queued only when a local row was really changed, so an unknown id sends nothing.
            if (r.changes > 0) outbox->enqueueIn(tx, kAudits, kUpdate, change);
        };
        co_await m_db->writeTransaction(write);
    } catch (const std::exception& e) {
        qCWarning(lcAudits).noquote() << "AuditRepository" << what << "error:" << errorText(e);
        throw;
    }
}

QCoro::Task<QList<Audit>> AuditRepository::getAudits(QString companyId, std::optional<QString> warehouseId) {
    co_return co_await readList(false, companyId, warehouseId);
}

QCoro::Task<QList<Audit>> AuditRepository::getDrafts(QString companyId, std::optional<QString> warehouseId) {
    co_return co_await readList(true, companyId, warehouseId);
}

// Any failure of the backend read, including a failed store or a row that cannot be parsed, leads
// to the local list. Only an error of that second read reaches the caller.
QCoro::Task<QList<Audit>> AuditRepository::readList(bool drafts, QString companyId,
                                                    std::optional<QString> warehouseId) {
    try {
        // Thrown inside the try, so a missing client takes the same way to the local list as a
        // failed request.
        if (!m_client) throw std::runtime_error("no backend client");
        // Awaited here, not handed on as a task, so that its errors arrive inside this try.
        co_return co_await readBackendList(drafts, companyId, warehouseId);
    } catch (const std::exception& e) {
        qCWarning(lcAudits).noquote() << (drafts ? "AuditRepository getDrafts Supabase error:"
                                                 : "AuditRepository getAudits Supabase error:")
                                      << errorText(e);
    }
    co_return co_await readLocalList(drafts, companyId, warehouseId);
}

QCoro::Task<QList<Audit>> AuditRepository::readBackendList(bool drafts, QString companyId,
                                                           std::optional<QString> warehouseId) {
    PostgrestQuery query = m_client->from(kAudits).select().eq(QStringLiteral("company_id"), companyId);
    // Added to the company condition, and to the warehouse one if given, so drafts are still
    // limited to the same company and warehouse.
    if (drafts) query.orWhere(openStatuses());
    if (warehouseId) query.eq(QStringLiteral("warehouse_id"), *warehouseId);
    query.order(drafts ? QStringLiteral("updated_at") : QStringLiteral("created_at"), false, false);
    CacheTarget target = auditsTarget();
    // Taken before the request goes out, so the mark describes the queue as it stood when the
    // backend was asked.
    target.asked = co_await markQueue(*m_db);
    const QJsonArray rows = co_await query.fetchAll();
    // A row the records refuse sends the whole read to the local copy, before anything is stored.
    QList<Audit> fromBackend;
    for (const QJsonValue& v : rows) fromBackend << Audit::fromJson(v.toObject());

    // An audit whose change still waits in the queue keeps its local row and is listed so.
    const std::function<QHash<QString, Row>(Transaction&)> store = [rows, target](Transaction& tx) {
        // Storing the answer also tells which audits have pending changes. Their local rows are
        // read in the same transaction, so no other write comes between the two.
        const CachedRows cached = writeBackendRows(tx, target, rows);
        QHash<QString, Row> local;
        for (const QString& id : cached.pending)
            if (const auto row = tx.getOptional(QStringLiteral("SELECT * FROM audits WHERE id = ?"), {id}))
                local.insert(id, *row);
        return local;
    };
    const QHash<QString, Row> local = co_await m_db->writeTransaction(store);
    QList<Audit> result;
    // The list keeps the order of the backend's answer; a pending local row simply takes the place
    // of its backend counterpart.
    for (const Audit& a : fromBackend) {
        if (!local.contains(a.id())) {
            result << a;
            continue;
        }
        const Audit mine = Audit::fromJson(local.value(a.id()));
        // Completed or cancelled here but not yet on the backend: no longer open.
        if (drafts && mine.status() != AuditStatus::draft && mine.status() != AuditStatus::inProgress) continue;
        result << mine;
    }
    co_return result;
}

// The fallback list, with the same filters as the backend read. Its audits are built from their
// own rows alone, without loading lines.
QCoro::Task<QList<Audit>> AuditRepository::readLocalList(bool drafts, QString companyId,
                                                         std::optional<QString> warehouseId) {
    QString sql = drafts ? QStringLiteral(
                               "SELECT * FROM audits WHERE company_id = ? AND status IN ('draft', 'inProgress')")
                         : QStringLiteral("SELECT * FROM audits WHERE company_id = ?");
    QVariantList params;
    params << companyId;
    // The condition and its value are added together, because the values are bound in the order of
    // the question marks.
    if (warehouseId) {
        sql += QStringLiteral(" AND warehouse_id = ?");
        params << *warehouseId;
    }
    // Drafts are sorted by last change and the full list by creation, the same fields the backend
    // list uses.
    sql += drafts ? QStringLiteral(" ORDER BY updated_at DESC") : QStringLiteral(" ORDER BY created_at DESC");
    const Rows rows = co_await m_db->getAll(sql, params);
    QList<Audit> result;
    for (const Row& r : rows) result << Audit::fromJson(r);
    co_return result;
}

}  // namespace velkaro
