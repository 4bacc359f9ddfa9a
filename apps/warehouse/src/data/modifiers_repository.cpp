/*
 * Reads a dish's modifier groups with their options from the local database, and writes changes to
 * them. Each write runs one closure inside writeTransaction, which changes the local row and puts
 * a matching row in the write queue through the same Transaction, so the two are stored together
 * or not at all. The closures capture values and the queue pointer, not the repository. Reads go
 * to the local tables only and treat NULL columns as defaults.
 */
#include "data/modifiers_repository.h"

#include "common/ids.h"
#include "data/repository_queue.h"
#include "models/record_json.h"

namespace velkaro {

namespace {

// These are the table names the queue rows carry; the SQL texts below spell the same names out, so
// a renamed table has to be changed in both.
const QString kGroups = QStringLiteral("product_modifier_groups");
const QString kOptions = QStringLiteral("product_modifiers");
const QString kUpsert = QStringLiteral("upsert");
const QString kDelete = QStringLiteral("delete");

// The fallback replaces only a missing or NULL value, not a stored zero: with a fallback of 1,
// is_available NULL gives 1 and 0 stays 0. Text that is not a number reads as 0, not as the
// fallback.
int intOr(const QVariant& v, int fallback) {
    return v.isNull() || !v.isValid() ? fallback : int(v.toLongLong());
}

ModifierOption optionOf(const Row& r) {
    ModifierOption o;
    o.id = r.value(QStringLiteral("id")).toString();
    o.groupId = r.value(QStringLiteral("group_id")).toString();
    o.name = r.value(QStringLiteral("name")).toString();
    const QVariant delta = r.value(QStringLiteral("price_delta"));
    // A NULL price difference leaves the optional empty, so a reader can tell "not set" from a
    // difference of 0.
    if (!delta.isNull() && delta.isValid()) o.priceDelta = delta.toDouble();
    o.available = intOr(r.value(QStringLiteral("is_available")), 1) != 0;
    o.sortOrder = intOr(r.value(QStringLiteral("sort_order")), 0);
    return o;
}

// Leaves the options empty; load fills them with a second query.
ModifierGroup groupOf(const Row& r) {
    ModifierGroup g;
    g.id = r.value(QStringLiteral("id")).toString();
    g.productId = r.value(QStringLiteral("product_id")).toString();
    g.name = r.value(QStringLiteral("name")).toString();
    g.minSelections = intOr(r.value(QStringLiteral("min_selections")), 0);
    g.maxSelections = intOr(r.value(QStringLiteral("max_selections")), 1);
    g.sortOrder = intOr(r.value(QStringLiteral("sort_order")), 0);
    return g;
}

}  // namespace

// The clock defaults to the system's local time, and setClock can replace it; created_at in both
// kinds of new row comes from it.
ModifiersRepository::ModifiersRepository(PowerSyncDb* db, SyncOutbox* outbox)
    : m_db(db), m_outbox(requireQueue(db, outbox)), m_now([] { return QDateTime::currentDateTime(); }) {}

QString ModifiersRepository::nowText() const {
    return json::formatDateTime(m_now());
}

// Runs one query for the groups and one more for each group, so a dish with three groups takes
// four reads. A dish without groups gives an empty list. The id is taken by value because the
// coroutine may still need it after the caller's own string is gone.
QCoro::Task<QList<ModifierGroup>> ModifiersRepository::load(QString dishId) {
    const QVariantList byDish{dishId};
    const Rows groups = co_await m_db->getAll(
        QStringLiteral("SELECT * FROM product_modifier_groups WHERE product_id = ? ORDER BY sort_order"), byDish);
    QList<ModifierGroup> result;
    for (const Row& row : groups) {
        ModifierGroup g = groupOf(row);
        const QVariantList byGroup{g.id};
        const Rows options = co_await m_db->getAll(
            QStringLiteral("SELECT * FROM product_modifiers WHERE group_id = ? ORDER BY sort_order"), byGroup);
        for (const Row& o : options) g.options.append(optionOf(o));
        // The group is moved only after its options are complete; it must not be read after this.
        result.append(std::move(g));
    }
    co_return result;
}

QCoro::Task<QString> ModifiersRepository::addGroup(QString dishId, QString name, int minSelections,
                                                   int maxSelections, int sortOrder) {
    // The id is made here and not by the database, so the local row, the queue row and the
    // returned value are the same without reading anything back.
    const QString id = newUuid();
    // One map feeds both the INSERT and the queue row, so the two carry the same values,
    // created_at included.
    const QVariantMap row{{"id", id},
                          {"product_id", dishId},
                          {"name", name},
                          {"min_selections", minSelections},
                          {"max_selections", maxSelections},
                          {"sort_order", sortOrder},
                          {"created_at", nowText()}};
    // A local copy of the pointer lets the closure capture it without capturing `this`.
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [row, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("INSERT INTO product_modifier_groups (id, product_id, name, min_selections, "
                                  "max_selections, sort_order, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {row.value("id"), row.value("product_id"), row.value("name"), row.value("min_selections"),
                    row.value("max_selections"), row.value("sort_order"), row.value("created_at")});
        outbox->enqueueIn(tx, kGroups, kUpsert, row);
    };
    co_await m_db->writeTransaction(write);
    co_return id;
}

QCoro::Task<QString> ModifiersRepository::addOption(QString groupId, QString name, double priceDelta, int sortOrder) {
    const QString id = newUuid();
    const QString now = nowText();
    // A new option starts as available and not as a default choice. The flags are booleans in the
    // queue row, while the INSERT writes them as the literals 0 and 1; a change to either flag has
    // to be made in both places.
    const QVariantMap row{{"id", id},          {"group_id", groupId},   {"name", name},
                          {"price_delta", priceDelta}, {"is_default", false}, {"is_available", true},
                          {"sort_order", sortOrder},   {"created_at", now}};
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [row, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("INSERT INTO product_modifiers (id, group_id, name, price_delta, is_default, "
                                  "is_available, sort_order, created_at) VALUES (?, ?, ?, ?, 0, 1, ?, ?)"),
                   {row.value("id"), row.value("group_id"), row.value("name"), row.value("price_delta"),
                    row.value("sort_order"), row.value("created_at")});
        outbox->enqueueIn(tx, kOptions, kUpsert, row);
    };
    co_await m_db->writeTransaction(write);
    co_return id;
}

QCoro::Task<> ModifiersRepository::setAvailable(QString optionId, bool available) {
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [optionId, available, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("UPDATE product_modifiers SET is_available = ? WHERE id = ?"),
                   {available ? 1 : 0, optionId});
        // The queue row names only the id and the changed flag, so the option's name, price
        // difference and order are not sent again.
        outbox->enqueueIn(tx, kOptions, QStringLiteral("update"), {{"id", optionId}, {"is_available", available}});
    };
    co_await m_db->writeTransaction(write);
}

QCoro::Task<> ModifiersRepository::deleteOption(QString optionId) {
    SyncOutbox* outbox = m_outbox;
    const std::function<void(Transaction&)> write = [optionId, outbox](Transaction& tx) {
        tx.execute(QStringLiteral("DELETE FROM product_modifiers WHERE id = ?"), {optionId});
        // A delete needs no more than the id, since the local row it came from is already gone.
        outbox->enqueueIn(tx, kOptions, kDelete, {{"id", optionId}});
    };
    co_await m_db->writeTransaction(write);
}

QCoro::Task<> ModifiersRepository::deleteGroup(QString groupId) {
    SyncOutbox* outbox = m_outbox;
    // The option ids have to be read before their rows are deleted, as the queue needs one delete
    // for each. A group with three options queues four deletes, the group's own last; a group
    // without options queues just one.
    const std::function<void(Transaction&)> write = [groupId, outbox](Transaction& tx) {
        // Every option the database holds, not only those last shown: none is left behind on the backend.
        const Rows options =
            tx.getAll(QStringLiteral("SELECT id FROM product_modifiers WHERE group_id = ? ORDER BY rowid"), {groupId});
        tx.execute(QStringLiteral("DELETE FROM product_modifiers WHERE group_id = ?"), {groupId});
        for (const Row& o : options) outbox->enqueueIn(tx, kOptions, kDelete, {{"id", o.value("id")}});
        tx.execute(QStringLiteral("DELETE FROM product_modifier_groups WHERE id = ?"), {groupId});
        outbox->enqueueIn(tx, kGroups, kDelete, {{"id", groupId}});
    };
    co_await m_db->writeTransaction(write);
}

}  // namespace velkaro
