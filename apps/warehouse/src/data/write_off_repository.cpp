/*
 * Posts a write-off: checks the request, builds the header and line rows in memory, then stores
 * them, lowers the stock and fills the write queue inside one transaction. The same row maps feed
 * both the local inserts and the queue, so the two sides get equal values. Stock is queued
 * differently, as an amount to subtract and not as a resulting quantity. Refusals come before the
 * transaction starts; database errors are logged and passed on.
 */
#include "data/write_off_repository.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/power_sync_db.h"
#include "data/repository_queue.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"

namespace velkaro {

Q_LOGGING_CATEGORY(lcWriteOffs, "velkaro.writeoffs")

WriteOffRefused::WriteOffRefused(const QString& message)
    : std::invalid_argument(message.toStdString()), m_message(message) {}

namespace {

const QString kProducts = QStringLiteral("products");
const QString kWriteOffs = QStringLiteral("write_offs");
const QString kWriteOffItems = QStringLiteral("write_off_items");
const QString kUpsert = QStringLiteral("upsert");
const QString kUpdate = QStringLiteral("update");
const QString kCompleted = QStringLiteral("completed");

// The placeholders are filled by position from kHeaderColumns, so the two column lists must stay
// in the same order.
const QString kInsertWriteOff = QStringLiteral(
    "INSERT INTO write_offs (id, company_id, warehouse_id, employee_id, employee_name, total_cost, "
    "items_count, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
// Paired in the same way with kLineColumns.
const QString kInsertWriteOffItem = QStringLiteral(
    "INSERT INTO write_off_items (id, write_off_id, product_id, product_name, quantity, cost_price, reason, "
    "comment, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
// No lower bound: stock that fell meanwhile still loses what was written off.
const QString kTakeStock = QStringLiteral(
    "UPDATE products SET quantity = COALESCE(quantity, 0) - ?, updated_at = ? WHERE id = ? RETURNING quantity");

const char* const kHeaderColumns[] = {"id",          "company_id", "warehouse_id", "employee_id", "employee_name",
                                      "total_cost", "items_count", "status",       "created_at"};
const char* const kLineColumns[] = {"id",         "write_off_id", "product_id", "product_name", "quantity",
                                    "cost_price", "reason",       "comment",    "created_at"};

// N is deduced from the array, so the parameter count follows the column list. A column with no
// key in the map yields an empty QVariant and raises no error here, so a misspelled key would go
// unnoticed at this point.
template <std::size_t N>
QVariantList paramsOf(const QVariantMap& row, const char* const (&columns)[N]) {
    QVariantList params;
    params.reserve(qsizetype(N));
    for (const char* c : columns) params.append(row.value(QString::fromLatin1(c)));
    return params;
}

}  // namespace

// For example, 2 pieces at 150.0 and 3 pieces without a cost price give 300.0 + 0.0 = 300.0.
double writeOffTotalCost(const QList<WriteOffLine>& lines) {
    double total = 0.0;
    for (const WriteOffLine& l : lines) total += l.costPrice.value_or(0.0) * l.quantity;
    return total;
}

WriteOffRepository::WriteOffRepository(PowerSyncDb* db, SyncOutbox* outbox)
    : m_db(db), m_outbox(requireQueue(db, outbox)), m_now([] { return QDateTime::currentDateTime(); }) {}

QCoro::Task<QString> WriteOffRepository::createWriteOff(NewWriteOff writeOff) {
    // The first failing check decides the message: lines, then company, then warehouse. As this is
    // a coroutine, the caller receives the exception when it awaits the task.
    if (writeOff.lines.isEmpty()) throw WriteOffRefused(QStringLiteral("нет позиций"));
    if (writeOff.companyId.isEmpty()) throw WriteOffRefused(QStringLiteral("компания не определена"));
    if (writeOff.warehouseId.isEmpty()) throw WriteOffRefused(QStringLiteral("склад не выбран"));

    const QString id = newUuid();
    // Read once, so the header, the lines and the updated_at of the products carry the same time.
    const QString now = json::formatDateTime(m_now());
    // items_count is the number of lines, not of pieces: lines of 5 and 3 pieces give 2.
    const QVariantMap header{{"id", id},
                             {"company_id", writeOff.companyId},
                             {"warehouse_id", writeOff.warehouseId},
                             {"employee_id", writeOff.employeeId},
                             {"employee_name", writeOff.employeeName},
                             {"total_cost", writeOffTotalCost(writeOff.lines)},
                             {"items_count", qint64(writeOff.lines.size())},
                             {"status", kCompleted},
                             {"created_at", now}};
    // Built in the order of writeOff.lines; the transaction relies on that to match a row with its
    // line by index.
    QList<QVariantMap> lineRows;
    for (const WriteOffLine& l : writeOff.lines)
        lineRows.append({{"id", newUuid()},
                         {"write_off_id", id},
                         {"product_id", l.productId},
                         {"product_name", l.productName},
                         {"quantity", qint64(l.quantity)},
                         {"cost_price", l.costPrice.value_or(0.0)},
                         {"reason", writeOffReasonName(l.reason)},
                         {"comment", l.comment},
                         {"created_at", now}});

    SyncOutbox* outbox = m_outbox;
    // Captures copies of the rows and of the request, so the work does not depend on the
    // coroutine's locals.
    auto post = [header, lineRows, writeOff, now, outbox](Transaction& tx) {
        const DocumentScope document(tx);
        tx.execute(kInsertWriteOff, paramsOf(header, kHeaderColumns));
        QList<QPair<QString, double>> moves;
        for (qsizetype i = 0; i < lineRows.size(); ++i) {
            tx.execute(kInsertWriteOffItem, paramsOf(lineRows.at(i), kLineColumns));
            // The line is stored even when its product is gone; RETURNING yields a row only if the
            // update matched one. Two lines of the same product both count: stock 5 with lines of
            // 3 and 4 goes to 2, then -2, and moves of -3 and -4 are queued. A NULL quantity
            // starts from 0.
            const WriteOffLine& l = writeOff.lines.at(i);
            // A product whose row is gone has no stock to lower and nothing to send.
            if (tx.getOptional(kTakeStock, {l.quantity, now, l.productId})) moves.append({l.productId, -double(l.quantity)});
        }
        // Not floored, as the local stock is not: the backend lowers its stock by what was written off.
        for (const auto& [productId, amount] : moves)
            outbox->enqueueMove(tx, kProducts, productId, {{QStringLiteral("quantity"), amount}}, false);
        // The header is queued ahead of its lines, which refer to it through write_off_id.
        outbox->enqueueIn(tx, kWriteOffs, kUpsert, header);
        for (const QVariantMap& row : lineRows) outbox->enqueueIn(tx, kWriteOffItems, kUpsert, row);
    };
    try {
        co_await m_db->writeTransaction(post);
    } catch (const std::exception& e) {
        qCWarning(lcWriteOffs).noquote() << "WriteOffRepository createWriteOff error:" << errorText(e);
        // A bare throw keeps the original exception type for the caller, who gets no id for a
        // write-off that was not stored.
        throw;
    }
    qCDebug(lcWriteOffs).noquote() << "[WriteOffRepository] Write-off posted:" << id;
    co_return id;
}

}  // namespace velkaro
