/*
 * Moves stock between warehouses through transfers, and lists those transfers. Creating or
 * settling one runs in a single local write transaction that changes products, the transfer and
 * its lines, and queues the matching backend changes in the same step, so local rows and queue
 * commit or fail together. Accept, reject and cancel all pass through settle(), which refuses a
 * transfer that is no longer open. Lists come from the backend first and are copied into the local
 * store; if that read throws, readList() answers from the local rows instead. Transfers with
 * queued changes are shown as they stand locally.
 */
#include "data/transfer_repository.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/backend/postgrest_query.h"
#include "data/backend/supabase.h"
#include "data/backend_row_cache.h"
#include "data/power_sync_db.h"
#include "data/product_rows.h"
#include "data/repository_queue.h"
#include "data/row_columns.h"
#include "data/sync/sync_outbox.h"
#include "models/product.h"
#include "models/record_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace velkaro {

Q_LOGGING_CATEGORY(lcTransfers, "velkaro.transfers")

namespace {

using json::variant;

const QString kTransfers = QStringLiteral("transfers");
const QString kTransferItems = QStringLiteral("transfer_items");
const QString kProducts = QStringLiteral("products");
const QString kUpsert = QStringLiteral("upsert");
const QString kUpdate = QStringLiteral("update");

// Used both to build the local INSERT and to pick its values, so the placeholders and the values
// share one order. A column added here also needs a key in the row map of createTransfer(), and
// one in kSentKeys if the sender is to pass it on.
const QStringList kTransferColumns{
    "id",           "company_id",          "from_warehouse_id",  "to_warehouse_id",        "from_warehouse_name",
    "to_warehouse_name", "sender_employee_id", "sender_employee_name", "receiver_employee_id",
    "receiver_employee_name", "status",     "total_amount",       "sender_notes",           "receiver_notes",
    "sender_photos", "receiver_photos",    "pricing_mode",       "created_at",             "updated_at"};
// The keys of a transfer's backend row at sending: the receiver's columns keep the backend's defaults.
const QStringList kSentKeys{"id",
                            "company_id",
                            "from_warehouse_id",
                            "to_warehouse_id",
                            "from_warehouse_name",
                            "to_warehouse_name",
                            "sender_employee_id",
                            "sender_employee_name",
                            "status",
                            "total_amount",
                            "sender_notes",
                            "sender_photos",
                            "pricing_mode",
                            "created_at",
                            "updated_at"};
// The line maps in createTransfer() carry exactly these keys and are queued whole, so unlike a
// transfer a line has no separate list of sent keys. Its quantity_received goes out as null and
// stays so until an accept or a reject fills it.
const QStringList kItemColumns{"id",           "transfer_id",     "product_id",        "product_name",
                               "product_sku",  "product_barcode", "quantity_sent",     "quantity_received",
                               "cost_price",   "created_at"};

// The two open states, the only ones settle() will act on. The same pair is spelled out in
// onItsWay() and in the SQL of readLocal() and countPendingIncoming(); change all four together,
// or a transfer could be listed as open and still be refused.
bool isOnItsWay(const QString& status) {
    return status == QLatin1String("pending") || status == QLatin1String("inTransit");
}

// The stock a settlement or a send moves, summed per product in the order first touched.
struct TouchedProducts {
    // Kept beside the hash because QHash iterates in no defined order, while the moves should be
    // queued in the order the products were touched.
    QStringList ids;
    QHash<QString, int> pieces;
    void add(const QString& id, int amount) {
        if (!ids.contains(id)) ids << id;
        // A missing key starts at 0, so amounts simply add up: two lines sending 3 and 4 pieces of
        // one product give -3, then -7, and a single move of -7 is queued for it.
        pieces[id] += amount;
    }
};

// Each product's stock goes to the backend as a move, so other tills' sales meanwhile still count.
// Not floored: a send may take the source below what the backend holds, as it does locally.
// `after`: the settlement's queue key, so the moves are dropped when another device settled first.
void queueStock(Transaction& tx, SyncOutbox* outbox, const TouchedProducts& touched, const QString& after = {}) {
    for (const QString& id : touched.ids)
        outbox->enqueueMove(tx, kProducts, id, {{QStringLiteral("quantity"), touched.pieces.value(id)}}, false, after);
}

void addStock(Transaction& tx, TouchedProducts& touched, const QVariant& productId, int pieces, const QString& now) {
    // A relative change, not a computed total: the database adds to whatever the row holds at this
    // moment. With 5 in stock and 8 sent the row becomes -3.
    const ExecuteResult r = tx.execute(
        QStringLiteral("UPDATE products SET quantity = quantity + ?, updated_at = ? WHERE id = ?"),
        {pieces, now, productId});
    // A product without a local row is left out of the queue as well, so a move is queued only for
    // stock that was really changed here.
    if (r.changes > 0) touched.add(productId.toString(), pieces);
}

// The name a destination copy of a line's article takes: the sent product's, else the line's.
QString copyName(Transaction& tx, const Row& line) {
    // Must pick the name by the same rule as createDestinationCopy(): the source product's if it
    // still exists, else the line's. settle() searches the destination by this name, and if the
    // two rules drifted apart a second delivery would miss the row made by the first.
    const auto source = tx.getOptional(QStringLiteral("SELECT name FROM products WHERE id = ?"),
                                       {line.value(QStringLiteral("product_id"))});
    return source ? source->value(QStringLiteral("name")).toString()
                  : line.value(QStringLiteral("product_name")).toString();
}

// A destination row for received pieces the destination has no row of: the sent product's catalogue
// fields (from its source row, else from the line) holding the received pieces.
QVariantMap createDestinationCopy(Transaction& tx, const Row& line, const Row& transfer, int received,
                                  const QString& now) {
    Product::Data d;
    const auto source = tx.getOptional(productSelectSql() + QStringLiteral(" WHERE id = ?"),
                                       {line.value(QStringLiteral("product_id"))});
    // With the source row at hand its catalogue fields are copied and the line's price is ignored.
    // Without it only the line's own fields are left, so category, unit and image stay unset.
    if (source) {
        const Product sent = Product::fromJson(*source);
        d.name = sent.name();
        d.barcode = sent.barcode();
        d.sku = sent.sku();
        d.sellingPrice = sent.sellingPrice();
        d.costPrice = sent.costPrice();
        d.categoryId = sent.categoryId();
        d.unit = sent.unit();
        d.imageUrl = sent.imageUrl();
    } else {
        d.name = line.value(QStringLiteral("product_name")).toString();
        const QString sku = line.value(QStringLiteral("product_sku")).toString();
        const QString barcode = line.value(QStringLiteral("product_barcode")).toString();
        // Set only when there is something to store, so an article without a code keeps the
        // field's default instead of an empty string.
        if (!sku.isEmpty()) d.sku = sku;
        if (!barcode.isEmpty()) d.barcode = barcode;
        // The line's unit price is whatever the transfer was valued at.
        const double price = line.value(QStringLiteral("cost_price")).toDouble();
        // The mode decides which price the line's number is: "selling" fills the selling price,
        // "simple" fills neither, and every other value, an empty one included, fills the cost
        // price.
        const QString mode = transfer.value(QStringLiteral("pricing_mode")).toString();
        if (mode == QLatin1String("selling")) d.sellingPrice = price;
        else if (mode != QLatin1String("simple")) d.costPrice = price;
    }
    d.id = newUuid();
    d.companyId = transfer.value(QStringLiteral("company_id")).toString();
    d.warehouseId = transfer.value(QStringLiteral("to_warehouse_id")).toString();
    d.quantity = received;
    // One row feeds both the local insert and the map returned for the queue, so both carry the
    // same new id. The map still holds the received quantity; settle() reads it for the stock move
    // before it zeroes it for the upsert.
    const Row row = productRow(Product(std::move(d)), now);
    const ProductInsert insert = productInsert(row);
    tx.execute(insert.sql, insert.params);
    return backendProductRow(row);
}

// What the transaction found, handed back as a value because a refusal is not an error. At most
// one field is set, and with neither set the settlement was carried out. Both refusals return
// before the first write.
struct SettleOutcome {
    bool missing = false;
    std::optional<TransferStatus> settled;  // the status that refused the operation
};

// Built once and shared, hence the const reference. readBackend() takes its own copy to set
// `asked`, which differs from one read to the next.
const CacheTarget& transfersTarget() {
    static const CacheTarget t{kTransfers, kTransferColumns, CacheTarget::Existing::Merge,
                               CacheTarget::Missing::WriteNull, true, {}, {}};
    return t;
}

// Carries no queue mark of its own: readBackend() filters out the lines of transfers with queued
// changes before it writes through this target.
const CacheTarget& itemsTarget() {
    static const CacheTarget t{kTransferItems, kItemColumns, CacheTarget::Existing::Merge,
                               CacheTarget::Missing::WriteNull, true, {}, {}};
    return t;
}

// Builds the record from local rows inside the caller's transaction, so it sees what that
// transaction has written so far. The row is taken by value because the lines are added to it
// under "items", the key Transfer::fromJson() is given them by in the other reads too.
Transfer localTransfer(Transaction& tx, Row row) {
    QVariantList items;
    for (const Row& line :
         tx.getAll(QStringLiteral("SELECT * FROM transfer_items WHERE transfer_id = ?"), {row.value("id")}))
        items << line;
    row.insert(QStringLiteral("items"), items);
    return Transfer::fromJson(row);
}

// Or-groups are built outside the coroutines: GCC 12 mishandles initializer lists in a coroutine frame.
QList<postgrest::Condition> eitherWarehouse(const QString& warehouseId) {
    // Joined by "or" in the query, so a warehouse's full list holds both what it sent and what it
    // is to receive.
    return {{QStringLiteral("from_warehouse_id"), QStringLiteral("eq"), warehouseId},
            {QStringLiteral("to_warehouse_id"), QStringLiteral("eq"), warehouseId}};
}

QList<postgrest::Condition> onItsWay() {
    return {{QStringLiteral("status"), QStringLiteral("eq"), QStringLiteral("pending")},
            {QStringLiteral("status"), QStringLiteral("eq"), QStringLiteral("inTransit")}};
}

}  // namespace

// The client may be null: readList() then throws into its own handler and answers from the local
// store, and creating or settling never uses it. The clock is held as a function, so every
// timestamp written here comes from one replaceable source.
TransferRepository::TransferRepository(PowerSyncDb* db, SyncOutbox* outbox, SupabaseClient* client)
    : m_db(db), m_outbox(requireQueue(db, outbox)), m_client(client), m_now([] { return QDateTime::currentDateTime(); }) {}

QString TransferRepository::statusLabel(TransferStatus status) {
    // No default case, so a compiler can warn when a status is added without a label. The return
    // after the switch catches a value outside the enumerators and gives it the draft label.
    switch (status) {
        case TransferStatus::draft: return QStringLiteral("Черновик");
        case TransferStatus::pending: return QStringLiteral("Ожидает");
        case TransferStatus::inTransit: return QStringLiteral("В пути");
        case TransferStatus::accepted: return QStringLiteral("Принято");
        case TransferStatus::partiallyAccepted: return QStringLiteral("Частично");
        case TransferStatus::rejected: return QStringLiteral("Отклонено");
        case TransferStatus::cancelled: return QStringLiteral("Отменено");
    }
    return QStringLiteral("Черновик");
}

QString TransferRepository::refusalText(TransferStatus status) {
    return QStringLiteral("Перемещение уже обработано (%1)").arg(statusLabel(status));
}

// Takes the stock off the source at sending, not at acceptance, so the pieces belong to neither
// warehouse while under way. A failed write is logged and rethrown, unlike in settle(), which
// reports it as false. The transfer is taken by value, since a coroutine's reference parameter
// could dangle after its first suspension.
QCoro::Task<Transfer> TransferRepository::createTransfer(Transfer transfer) {
    // An id the caller chose is kept, and an empty one is replaced. It is fixed before the rows
    // are built because each line refers to it.
    const QString id = transfer.id().isEmpty() ? newUuid() : transfer.id();
    const QDateTime nowTime = m_now();
    const QString now = json::formatDateTime(nowTime);
    double total = 0.0;
    // The total is worked out from the lines, and whatever total the passed transfer holds is not
    // read. 3 pieces at 100 and 2 at 50 give 400.
    for (const TransferItem& item : transfer.items()) total += item.quantitySent() * item.costPrice();

    // The full local row, with the receiver's columns blank. Status is set to pending whatever the
    // passed transfer says, and both timestamps take the same moment.
    const QVariantMap row{{"id", id},
                          {"company_id", transfer.companyId()},
                          {"from_warehouse_id", transfer.fromWarehouseId()},
                          {"to_warehouse_id", transfer.toWarehouseId()},
                          {"from_warehouse_name", variant(transfer.fromWarehouseName())},
                          {"to_warehouse_name", variant(transfer.toWarehouseName())},
                          {"sender_employee_id", variant(transfer.senderEmployeeId())},
                          {"sender_employee_name", variant(transfer.senderEmployeeName())},
                          {"receiver_employee_id", QVariant()},
                          {"receiver_employee_name", QVariant()},
                          {"status", transferStatusName(TransferStatus::pending)},
                          {"total_amount", total},
                          {"sender_notes", variant(transfer.senderNotes())},
                          {"receiver_notes", QVariant()},
                          {"sender_photos", transfer.senderPhotos().join(QLatin1Char(','))},
                          {"receiver_photos", QString()},
                          {"pricing_mode", transfer.pricingMode()},
                          {"created_at", now},
                          {"updated_at", now}};
    QList<QVariantMap> lines;
    for (const TransferItem& item : transfer.items()) {
        lines.append({{"id", item.id().isEmpty() ? newUuid() : item.id()},
                      {"transfer_id", id},
                      {"product_id", item.productId()},
                      {"product_name", item.productName()},
                      {"product_sku", variant(item.productSku())},
                      {"product_barcode", variant(item.productBarcode())},
                      {"quantity_sent", item.quantitySent()},
                      {"quantity_received", QVariant()},
                      {"cost_price", item.costPrice()},
                      {"created_at", now}});
    }

    // A local copy of the pointer, so that the [=] below captures it by value and does not capture
    // `this`.
    SyncOutbox* outbox = m_outbox;
    auto send = [=](Transaction& tx) {
        // Named so that it lives until the lambda returns and spans all the queueing below; an
        // unnamed temporary would end on this very line.
        const DocumentScope document(tx);
        tx.execute(insertSql(kTransfers, kTransferColumns), valuesOf(row, kTransferColumns));
        TouchedProducts touched;
        for (const QVariantMap& line : lines) {
            tx.execute(insertSql(kTransferItems, kItemColumns), valuesOf(line, kItemColumns));
            // Not floored at 0: the source may have sold meanwhile what the draft still shows.
            addStock(tx, touched, line.value("product_id"), -line.value("quantity_sent").toInt(), now);
        }
        // Queued once after the loop rather than per line, so each product gets one summed move.
        // No `after` key is passed, since a send does not depend on another queued change.
        queueStock(tx, outbox, touched);
        // The transfer is queued ahead of its lines, which point to it by transfer_id.
        outbox->enqueueIn(tx, kTransfers, kUpsert, only(row, kSentKeys));
        for (const QVariantMap& line : lines) outbox->enqueueIn(tx, kTransferItems, kUpsert, line);
    };
    try {
        co_await m_db->writeTransaction(send);
    } catch (const std::exception& e) {
        qCWarning(lcTransfers).noquote() << "TransferRepository createTransfer error:" << errorText(e);
        throw;
    }
    qCDebug(lcTransfers).noquote() << "[TransferRepository] Transfer stored and queued:" << id;
    // Only what was decided here is laid over the caller's transfer: the id, the pending status,
    // the computed total and the time.
    Transfer::Changes stored;
    stored.id = id;
    stored.status = TransferStatus::pending;
    stored.totalAmount = total;
    stored.updatedAt = nowTime;
    co_return transfer.copyWith(stored);
}

// `received` is keyed by product id, not by line id. A product left out of it counts as received
// in full, so an empty hash accepts everything as sent.
QCoro::Task<bool> TransferRepository::acceptTransfer(QString transferId, QHash<QString, int> received,
                                                     QString employeeId, QString employeeName,
                                                     std::optional<QString> comment, QString* refusal) {
    SettleRequest request{Settle::Accept, transferId, received, employeeId, employeeName, comment};
    const bool ok = co_await settle(std::move(request), refusal);
    co_return ok;
}

QCoro::Task<bool> TransferRepository::rejectTransfer(QString transferId, QString employeeId, QString employeeName,
                                                     std::optional<QString> reason, QString* refusal) {
    SettleRequest request{Settle::Reject, transferId, {}, employeeId, employeeName, reason};
    const bool ok = co_await settle(std::move(request), refusal);
    co_return ok;
}

// Passes no employee and no notes: cancelling leaves the receiver's columns of the transfer as
// they are.
QCoro::Task<bool> TransferRepository::cancelTransfer(QString transferId, QString* refusal) {
    SettleRequest request{Settle::Cancel, transferId, {}, {}, {}, std::nullopt};
    const bool ok = co_await settle(std::move(request), refusal);
    co_return ok;
}

// The shared path of accept, reject and cancel. True means the change is stored locally and
// queued, not that the backend has taken it. On false, `refusal` is filled when the transfer is
// missing or already settled, but left untouched after a database error, which is only logged. The
// pointer may be null; otherwise its target must outlive the awaited task, as it is written after
// the suspension.
QCoro::Task<bool> TransferRepository::settle(SettleRequest request, QString* refusal) {
    const QString what = request.kind == Settle::Accept   ? QStringLiteral("acceptTransfer")
                         : request.kind == Settle::Reject ? QStringLiteral("rejectTransfer")
                                                          : QStringLiteral("cancelTransfer");
    const QString now = json::formatDateTime(m_now());
    SyncOutbox* outbox = m_outbox;
    // Captures copies and no `this`, so the work depends on nothing but the request, one timestamp
    // for all rows and the queue pointer.
    auto work = [request, now, outbox](Transaction& tx) -> SettleOutcome {
        const DocumentScope document(tx);
        SettleOutcome outcome;
        // Read inside the transaction, so of two overlapping settlements only the first finds it open.
        const auto transfer = tx.getOptional(QStringLiteral("SELECT * FROM transfers WHERE id = ?"), {request.transferId});
        if (!transfer) {
            outcome.missing = true;
            return outcome;
        }
        const QString status = transfer->value(QStringLiteral("status")).toString();
        if (!isOnItsWay(status)) {
            outcome.settled = transferStatusFromName(status);
            return outcome;
        }
        const QString destination = transfer->value(QStringLiteral("to_warehouse_id")).toString();
        const Rows lines =
            tx.getAll(QStringLiteral("SELECT * FROM transfer_items WHERE transfer_id = ?"), {request.transferId});
        TouchedProducts touched;
        QList<QVariantMap> newRows;
        bool allReceived = true;
        // What arrived goes to the backend too: kept only here, the next read of the lists from the
        // backend would write its empty value over it.
        QList<QVariantMap> receivedLines;
        // Pairs the local update with the entry for the queue, so a quantity cannot be stored here
        // without also being sent. Only id and quantity_received are queued, as nothing else of
        // the line changes.
        const auto setReceived = [&tx, &receivedLines](const QVariant& lineId, int quantity) {
            tx.execute(QStringLiteral("UPDATE transfer_items SET quantity_received = ? WHERE id = ?"), {quantity, lineId});
            receivedLines << QVariantMap{{"id", lineId}, {"quantity_received", quantity}};
        };
        for (const Row& line : lines) {
            const QVariant productId = line.value(QStringLiteral("product_id"));
            const QVariant lineId = line.value(QStringLiteral("id"));
            const int sent = line.value(QStringLiteral("quantity_sent")).toInt();
            // Rejecting and cancelling both put the whole sent quantity back on the source: 10
            // sent means +10. A reject also records 0 as received, while a cancel leaves that
            // column alone because nobody received anything.
            if (request.kind != Settle::Accept) {
                addStock(tx, touched, productId, sent, now);
                if (request.kind == Settle::Reject) setReceived(lineId, 0);
                continue;
            }
            // The fallback is the sent quantity, so only differences need to be given. With 10
            // sent and 7 given, the destination gains 7, the source gets 3 back and the transfer
            // ends partially accepted. A number above the sent one also counts as a difference.
            const int got = request.received.value(productId.toString(), sent);
            if (got != sent) allReceived = false;
            setReceived(lineId, got);
            const QString barcode = line.value(QStringLiteral("product_barcode")).toString();
            // The destination's own row of the article: by barcode, or for an article without one by the
            // name a copy of it takes (as the warehouses of a group share their catalogue), so a second
            // delivery adds to the row the first one made instead of making another.
            std::optional<Row> own;
            if (!barcode.isEmpty())
                own = tx.getOptional(QStringLiteral("SELECT id FROM products WHERE barcode = ? AND warehouse_id = ?"),
                                     {barcode, destination});
            else if (const QString name = copyName(tx, line); !name.isEmpty())
                own = tx.getOptional(QStringLiteral("SELECT id FROM products WHERE warehouse_id = ? AND name = ? AND "
                                                    "(barcode IS NULL OR barcode = '') ORDER BY created_at, id LIMIT 1"),
                                     {destination, name});
            if (own) {
                addStock(tx, touched, own->value(QStringLiteral("id")), got, now);
            } else if (got > 0) {
                // Received pieces must land somewhere: the destination gets its own row of the article.
                newRows << createDestinationCopy(tx, line, *transfer, got, now);
            }
            // What did not arrive goes back to the product it was sent from, so that for a
            // shortage the two sides add up to the sent quantity.
            if (got < sent) {
                addStock(tx, touched, productId, sent - got, now);
            }
        }
        // Holds the changed columns for the queue, while the UPDATE statements below write the
        // same columns locally. Add a column to both, or the two copies of the transfer drift
        // apart.
        QVariantMap change{{"id", request.transferId}, {"updated_at", now}};
        if (request.kind == Settle::Cancel) {
            change.insert("status", transferStatusName(TransferStatus::cancelled));
            tx.execute(QStringLiteral("UPDATE transfers SET status = ?, updated_at = ? WHERE id = ?"),
                       {change.value("status"), now, request.transferId});
        } else {
            // One line that differs is enough for partiallyAccepted, even if every piece of it was
            // missing. A transfer without lines is accepted, since allReceived starts as true.
            const TransferStatus next = request.kind == Settle::Reject ? TransferStatus::rejected
                                        : allReceived                  ? TransferStatus::accepted
                                                                       : TransferStatus::partiallyAccepted;
            change.insert("status", transferStatusName(next));
            change.insert("receiver_employee_id", request.employeeId);
            change.insert("receiver_employee_name", request.employeeName);
            change.insert("receiver_notes", variant(request.notes));
            // Only an acceptance resets receiver_photos; a reject leaves the column out of both
            // the statement and the queued change.
            if (request.kind == Settle::Accept) {
                change.insert("receiver_photos", QString());
                tx.execute(QStringLiteral("UPDATE transfers SET status = ?, receiver_employee_id = ?, "
                                          "receiver_employee_name = ?, receiver_notes = ?, receiver_photos = ?, "
                                          "updated_at = ? WHERE id = ?"),
                           {change.value("status"), request.employeeId, request.employeeName,
                            change.value("receiver_notes"), QString(), now, request.transferId});
            } else {
                tx.execute(QStringLiteral("UPDATE transfers SET status = ?, receiver_employee_id = ?, "
                                          "receiver_employee_name = ?, receiver_notes = ?, updated_at = ? "
                                          "WHERE id = ?"),
                           {change.value("status"), request.employeeId, request.employeeName,
                            change.value("receiver_notes"), now, request.transferId});
            }
        }
        // The settlement first: the backend takes it once, from whichever device comes first. What
        // it moves follows it and goes only if it went through. A copy made at the destination
        // arrives empty and is filled by its own move, so a refused settlement fills nothing.
        outbox->enqueueIn(tx, kTransfers, kUpdate, change);
        for (QVariantMap row : newRows) {
            // Added here and not through addStock(), because the local insert already holds these
            // pieces. For 7 received the local row has 7, the upsert carries 0 and the move adds
            // 7. If a second line added 4 to that new row, its move becomes 11.
            touched.add(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("quantity")).toInt());
            row.insert(QStringLiteral("quantity"), 0);
            outbox->enqueueIn(tx, kProducts, kUpsert, row);
        }
        for (const QVariantMap& line : receivedLines) outbox->enqueueIn(tx, kTransferItems, kUpdate, line);
        // Must equal the key under which the queue holds the transfer update enqueued above, since
        // the moves are tied to it by this text alone.
        queueStock(tx, outbox, touched, QStringLiteral("transfers:") + request.transferId + QStringLiteral(":update"));
        return outcome;
    };
    SettleOutcome outcome;
    try {
        outcome = co_await m_db->writeTransaction(work);
    } catch (const std::exception& e) {
        // Nothing of the settlement was kept in this case, so the caller may try again.
        qCWarning(lcTransfers).noquote() << "TransferRepository" << what << "error:" << errorText(e);
        co_return false;
    }
    if (outcome.missing) {
        qCWarning(lcTransfers).noquote() << "TransferRepository" << what << "error: no local transfer"
                                         << request.transferId;
        if (refusal) *refusal = QStringLiteral("Перемещение не найдено");
        co_return false;
    }
    if (outcome.settled) {
        if (refusal) *refusal = refusalText(*outcome.settled);
        co_return false;
    }
    co_return true;
}

// ---- lists ----

QCoro::Task<QList<Transfer>> TransferRepository::getPendingIncoming(QString companyId, QString warehouseId) {
    co_return co_await readList(ListKind::Incoming, companyId, warehouseId);
}

QCoro::Task<QList<Transfer>> TransferRepository::getPendingOutgoing(QString companyId, QString warehouseId) {
    co_return co_await readList(ListKind::Outgoing, companyId, warehouseId);
}

QCoro::Task<QList<Transfer>> TransferRepository::getTransfers(QString companyId, std::optional<QString> warehouseId) {
    co_return co_await readList(ListKind::All, companyId, warehouseId);
}

// Backend first, local copy second. A missing client is thrown as an error so that it takes the
// same way out as a failed request, a row the records refuse or a failed local write.
QCoro::Task<QList<Transfer>> TransferRepository::readList(ListKind kind, QString companyId,
                                                          std::optional<QString> warehouseId) {
    const QString what = kind == ListKind::Incoming   ? QStringLiteral("getPendingIncoming")
                         : kind == ListKind::Outgoing ? QStringLiteral("getPendingOutgoing")
                                                      : QStringLiteral("getTransfers");
    try {
        if (!m_client) throw std::runtime_error("no backend client");
        co_return co_await readBackend(kind, companyId, warehouseId);
    } catch (const std::exception& e) {
        qCWarning(lcTransfers).noquote() << "TransferRepository" << what << "Supabase error:" << errorText(e);
    }
    // Stands after the handler because C++ does not allow co_await inside a catch block. It is
    // reached only when the backend read threw.
    co_return co_await readLocal(kind, companyId, warehouseId);
}

QCoro::Task<QList<Transfer>> TransferRepository::readBackend(ListKind kind, QString companyId,
                                                             std::optional<QString> warehouseId) {
    CacheTarget transfers = transfersTarget();
    // Taken before the request goes out. Marked after the answer, it would describe a later moment
    // than the rows do, and a change queued in between could not be told apart.
    transfers.asked = co_await markQueue(*m_db);
    PostgrestQuery query = m_client->from(kTransfers).select().eq(QStringLiteral("company_id"), companyId);
    // The full list may span all warehouses of the company, so its warehouse filter is optional.
    // The open lists look at one side only, and their two callers always give a warehouse.
    if (kind == ListKind::All) {
        if (warehouseId) query.orWhere(eitherWarehouse(*warehouseId));
    } else {
        query.eq(kind == ListKind::Incoming ? QStringLiteral("to_warehouse_id") : QStringLiteral("from_warehouse_id"),
                 warehouseId.value_or(QString()));
        query.orWhere(onItsWay());
    }
    query.order(QStringLiteral("created_at"), false, false);
    // The range includes both ends, hence the -1: a limit of 50 would ask for rows 0 to 49. Only
    // the full list is capped; the open ones are read whole.
    if (kind == ListKind::All) query.range(0, kListLimit - 1);
    const QJsonArray rows = co_await query.fetchAll();

    QJsonArray allLines;
    QList<QJsonObject> withItems;
    for (const QJsonValue& value : rows) {
        QJsonObject row = value.toObject();
        // One request per transfer, awaited in turn. An exception from any of them abandons the
        // whole backend read, so a list never shows some transfers without their lines.
        const QJsonArray lines = co_await m_client->from(kTransferItems)
                                     .select()
                                     .eq(QStringLiteral("transfer_id"), row.value(QStringLiteral("id")).toString())
                                     .fetchAll();
        for (const QJsonValue& line : lines) allLines.append(line);
        row.insert(QStringLiteral("items"), lines);
        withItems << row;
    }
    // A row the records refuse sends the whole read to the local copy, before anything is stored.
    QList<Transfer> fromBackend;
    for (const QJsonObject& row : withItems) fromBackend << Transfer::fromJson(row);

    // Copy locally; a transfer with queued changes keeps its local row and lines and is listed so.
    const std::function<QHash<QString, Transfer>(Transaction&)> store = [transfers, rows,
                                                                         allLines](Transaction& tx) {
        // Transfers go first because the result names those with queued changes, and the lines can
        // only be filtered once these are known. Writing their lines anyway could put the
        // backend's older quantity_received over one just recorded here.
        const CachedRows cached = writeBackendRows(tx, transfers, rows);
        QJsonArray lines;
        for (const QJsonValue& line : allLines)
            if (!cached.pending.contains(line.toObject().value(QStringLiteral("transfer_id")).toString()))
                lines.append(line);
        writeBackendRows(tx, itemsTarget(), lines);
        QHash<QString, Transfer> local;
        for (const QString& id : cached.pending)
            if (const auto row = tx.getOptional(QStringLiteral("SELECT * FROM transfers WHERE id = ?"), {id}))
                local.insert(id, localTransfer(tx, *row));
        return local;
    };
    const QHash<QString, Transfer> local = co_await m_db->writeTransaction(store);
    QList<Transfer> result;
    for (const Transfer& t : fromBackend) {
        // The local version wins where there is one. A transfer accepted here but still pending on
        // the backend comes back as accepted and is dropped from the open lists below, yet stays
        // in the full list with its new status.
        const Transfer shown = local.value(t.id(), t);
        // Settled here but not yet sent: no longer on its way, so off the open lists already.
        if (kind != ListKind::All && !isOnItsWay(transferStatusName(shown.status()))) continue;
        result << shown;
    }
    co_return result;
}

// Mirrors the filters of readBackend() in SQL, so both answer the same question. It reads only and
// can throw; readList() does not catch that, so the error reaches the caller.
QCoro::Task<QList<Transfer>> TransferRepository::readLocal(ListKind kind, QString companyId,
                                                           std::optional<QString> warehouseId) {
    QString sql;
    QVariantList params{companyId};
    if (kind == ListKind::All) {
        if (warehouseId) {
            sql = QStringLiteral(
                "SELECT * FROM transfers WHERE company_id = ? AND (from_warehouse_id = ? OR to_warehouse_id = ?) "
                "ORDER BY created_at DESC LIMIT ? OFFSET ?");
            // Bound twice, once for each side of the OR. The order of `params` must follow the
            // placeholders: company, warehouse or warehouses, then limit and offset.
            params << *warehouseId << *warehouseId;
        } else {
            sql = QStringLiteral("SELECT * FROM transfers WHERE company_id = ? ORDER BY created_at DESC LIMIT ? OFFSET ?");
        }
        params << kListLimit << 0;
    } else {
        // A column name cannot be bound as a parameter, so it is put into the text, chosen from
        // two fixed names. The values themselves stay bound.
        sql = QStringLiteral("SELECT * FROM transfers WHERE company_id = ? AND %1 = ? AND status IN ('pending', "
                             "'inTransit') ORDER BY created_at DESC")
                  .arg(kind == ListKind::Incoming ? QStringLiteral("to_warehouse_id")
                                                  : QStringLiteral("from_warehouse_id"));
        params << warehouseId.value_or(QString());
    }
    const Rows rows = co_await m_db->getAll(sql, params);
    QList<Transfer> result;
    // Copied from the result because the lines are inserted into the row before it is turned into
    // a record.
    for (Row row : rows) {
        QVariantList lineParams;
        lineParams << row.value(QStringLiteral("id"));
        const Rows lines =
            co_await m_db->getAll(QStringLiteral("SELECT * FROM transfer_items WHERE transfer_id = ?"), lineParams);
        QVariantList items;
        for (const Row& line : lines) items << line;
        row.insert(QStringLiteral("items"), items);
        result << Transfer::fromJson(row);
    }
    co_return result;
}

// Counts local rows only and never asks the backend, so it can differ from getPendingIncoming()
// until a list read has refreshed the local copy. A failed query is logged and gives 0, which a
// caller cannot tell from having none.
QCoro::Task<int> TransferRepository::countPendingIncoming(QString companyId, QString warehouseId) {
    int count = 0;
    QVariantList countParams;
    countParams << companyId << warehouseId;
    try {
        const Row row = co_await m_db->get(
            QStringLiteral("SELECT COUNT(*) as cnt FROM transfers WHERE company_id = ? AND to_warehouse_id = ? AND "
                           "status IN ('pending', 'inTransit')"),
            countParams);
        count = row.value(QStringLiteral("cnt")).toInt();
    } catch (const std::exception& e) {
        qCWarning(lcTransfers).noquote() << "TransferRepository countPendingIncoming error:" << errorText(e);
    }
    co_return count;
}

}  // namespace velkaro
