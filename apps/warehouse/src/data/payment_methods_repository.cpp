/*
 * Lists, creates, changes and deletes a company's payment methods in the local database, and
 * queues each change for the backend. A write prepares a map of the fields to send, then runs a
 * closure in one transaction that executes the SQL and adds the queue row. The three methods that
 * act on an existing row look at the number of changed rows first: with none, nothing is queued
 * and the caller gets false.
 */
#include "data/payment_methods_repository.h"

#include "common/ids.h"
#include "data/power_sync_db.h"
#include "data/repository_queue.h"
#include "data/sync/sync_outbox.h"
#include "models/record_json.h"

#include <stdexcept>

namespace velkaro {

Q_LOGGING_CATEGORY(lcPaymentMethods, "velkaro.payment_methods")

namespace {

const QString kTable = QStringLiteral("payment_methods");
const QString kUpsert = QStringLiteral("upsert");
const QString kUpdate = QStringLiteral("update");
const QString kDelete = QStringLiteral("delete");

// Ties of equal times keep the order in which the rows were stored.
const QString kList = QStringLiteral(
    "SELECT id, company_id, name, is_active, qr_image_url FROM payment_methods WHERE company_id = ? "
    "ORDER BY created_at, rowid");
// The placeholders are filled by position, so the column order here has to match the value list in
// createMethod.
const QString kInsert = QStringLiteral(
    "INSERT INTO payment_methods (id, company_id, name, is_active, qr_image_url, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)");
// Sets all three editable fields at once; created_at and company_id are never touched by an
// update.
const QString kUpdateRow = QStringLiteral(
    "UPDATE payment_methods SET name = ?, is_active = ?, qr_image_url = ?, updated_at = ? WHERE id = ?");
// The database's own UTC time, as a switch of the flag has always stamped it.
const QString kSetActive =
    QStringLiteral("UPDATE payment_methods SET is_active = ?, updated_at = datetime('now') WHERE id = ?");
const QString kDeleteRow = QStringLiteral("DELETE FROM payment_methods WHERE id = ?");

}  // namespace

PaymentMethodsRepository::PaymentMethodsRepository(PowerSyncDb* db, SyncOutbox* outbox)
    : m_db(db), m_outbox(requireQueue(db, outbox)), m_now([] { return QDateTime::currentDateTime(); }) {}

// Turns a missing database into an exception instead of a null dereference. The callers are
// coroutines, so the error is thrown to whoever awaits the task.
PowerSyncDb& PaymentMethodsRepository::db() {
    if (!m_db) throw std::logic_error("the payment methods have no local database");
    return *m_db;
}

// Inactive methods are included, each with its flag, so a caller that wants only the active ones
// has to filter. An unknown company gives an empty list.
QCoro::Task<QList<PaymentMethod>> PaymentMethodsRepository::listMethods(QString companyId) {
    const QVariantList params{companyId};
    const Rows rows = co_await db().getAll(kList, params);
    QList<PaymentMethod> methods;
    methods.reserve(rows.size());
    for (const Row& row : rows) methods.append(PaymentMethod::fromRow(row));
    co_return methods;
}

QCoro::Task<QString> PaymentMethodsRepository::createMethod(QString companyId, QString name, bool isActive,
                                                            std::optional<QString> qrImageUrl) {
    const QString id = newUuid();
    // Taken once, so created_at and updated_at of a new row are equal, both locally and in the
    // queue.
    const QString now = json::formatDateTime(m_now());
    const QVariant qr = json::variant(qrImageUrl);
    // The queue row carries is_active as a boolean; the local INTEGER column gets 1 or 0 from the
    // closure below.
    const QVariantMap remote{
        {"id", id},           {"company_id", companyId}, {"name", name},     {"is_active", isActive},
        {"qr_image_url", qr}, {"created_at", now},       {"updated_at", now}};
    SyncOutbox* outbox = m_outbox;
    // Copies the locals it uses, the queue pointer among them, so the closure does not depend on
    // the repository object.
    const std::function<void(Transaction&)> write = [=](Transaction& tx) {
        tx.execute(kInsert, {id, companyId, name, isActive ? 1 : 0, qr, now, now});
        outbox->enqueueIn(tx, kTable, kUpsert, remote);
    };
    co_await db().writeTransaction(write);
    co_return id;
}

// Overwrites name, flag and QR image together, so a caller changing one of them must pass the
// current values of the others.
QCoro::Task<bool> PaymentMethodsRepository::updateMethod(QString id, QString name, bool isActive,
                                                         std::optional<QString> qrImageUrl) {
    const QString now = json::formatDateTime(m_now());
    const QVariant qr = json::variant(qrImageUrl);
    const QVariantMap remote{
        {"id", id}, {"name", name}, {"is_active", isActive}, {"qr_image_url", qr}, {"updated_at", now}};
    SyncOutbox* outbox = m_outbox;
    const std::function<bool(Transaction&)> write = [=](Transaction& tx) {
        // SQLite counts a row that matched the WHERE even if its values stay the same, so saving a
        // method unchanged still returns true and is queued. The id is the primary key, so the
        // count is 0 or 1.
        const bool changed = tx.execute(kUpdateRow, {name, isActive ? 1 : 0, qr, now, id}).changes > 0;
        // A method that is not here is not sent: the backend would refuse the update for good.
        if (changed) outbox->enqueueIn(tx, kTable, kUpdate, remote);
        return changed;
    };
    const bool changed = co_await db().writeTransaction(write);
    co_return changed;
}

QCoro::Task<bool> PaymentMethodsRepository::setActive(QString id, bool isActive) {
    // Only the id and the flag are sent; the updated_at set by kSetActive stays in the local row.
    const QVariantMap remote{{"id", id}, {"is_active", isActive}};
    SyncOutbox* outbox = m_outbox;
    const std::function<bool(Transaction&)> write = [=](Transaction& tx) {
        const bool changed = tx.execute(kSetActive, {isActive ? 1 : 0, id}).changes > 0;
        if (changed) outbox->enqueueIn(tx, kTable, kUpdate, remote);
        return changed;
    };
    const bool changed = co_await db().writeTransaction(write);
    co_return changed;
}

// Deleting the same id twice is harmless to the queue: the second call changes no row, queues
// nothing and returns false.
QCoro::Task<bool> PaymentMethodsRepository::deleteMethod(QString id) {
    const QVariantMap remote{{"id", id}};
    SyncOutbox* outbox = m_outbox;
    const std::function<bool(Transaction&)> write = [=](Transaction& tx) {
        const bool changed = tx.execute(kDeleteRow, {id}).changes > 0;
        if (changed) outbox->enqueueIn(tx, kTable, kDelete, remote);
        return changed;
    };
    // The closure's result comes back through writeTransaction, so true is returned only once the
    // transaction has finished without an exception.
    const bool changed = co_await db().writeTransaction(write);
    co_return changed;
}

}  // namespace velkaro
