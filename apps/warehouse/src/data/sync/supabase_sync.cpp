/*
 * Turns queued local writes into backend requests and sorts each outcome into done, worth retrying
 * or refused. Rows pass through _sanitize, except moves, and go out as a table request or a remote
 * call. Failures caught while pushing become a PushResult instead of an exception, because the
 * outbox decides from its kind whether to mark, keep or reject the queue rows. Calls that move
 * many rows or documents can also succeed as a whole while naming single refusals by key. Reading
 * rows back has no such result and lets errors through to the caller.
 */
#include "data/sync/supabase_sync.h"

#include "common/error_text.h"
#include "data/backend/supabase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringList>

#include <exception>

namespace velkaro {

namespace {

Q_LOGGING_CATEGORY(lcSupabaseSync, "velkaro.sync.backend")

bool isNumber(const QVariant& v) {
    // Tests the stored type, not whether the value could be converted: the text "1" and a bool are
    // not numbers here.
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

QJsonObject toJson(const QVariantMap& row) {
    return QJsonObject::fromVariantMap(row);
}

}  // namespace

// The client is not owned: it is never deleted here and must outlive this object.
SupabaseSync::SupabaseSync(SupabaseClient* client) : _supabase(client) {}

SupabaseClient& SupabaseSync::client() {
    if (!_supabase) throw std::logic_error("the backend mirror has no client");
    return *_supabase;
}

vx::Subscription SupabaseSync::onAnswered(std::function<void()> listener) {
    // Without a client this gives an empty subscription instead of throwing as client() does, so
    // an outbox can still be constructed over such a mirror.
    if (!_supabase) return {};
    return _supabase->onAnswered(std::move(listener));
}

// Works on a copy, so the queued row keeps its local form. A numeric is_ column of 1 becomes true
// and 0 becomes false; 2, null or text stays as it is. The flag pass runs over all tables, the
// column removal below only over the two named ones.
QVariantMap SupabaseSync::_sanitize(const QString& table, const QVariantMap& row) {
    QVariantMap out = row;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("is_")) && it.key() != QLatin1String("salary_auto_deduct"))
            continue;
        if (!isNumber(it.value())) continue;
        const double n = it.value().toDouble();
        if (n == 1)
            it.value() = true;
        else if (n == 0)
            it.value() = false;
    }
    if (table == QLatin1String("warehouses"))
        out.remove(QStringLiteral("is_active"));
    else if (table == QLatin1String("categories"))
        out.remove(QStringLiteral("sort_order"));
    return out;
}

// Errors are not caught here, unlike in the push methods, so the caller must handle them. An
// answer that is not an array gives an empty one.
QCoro::Task<QJsonArray> SupabaseSync::readWhereIn(QString table, QString column, QVariantList values) {
    PostgrestQuery query = client().from(table);
    query.select().in(column, values);
    co_return (co_await query.execute()).toArray();
}

PushResult PushResult::fromError(const BackendError& e) {
    // Refusals of the rows themselves; anything else (no answer, 401 for an expired session, 408,
    // 429, 5xx) may pass later.
    static constexpr int kRefusals[] = {400, 403, 404, 409, 422};
    // Starts as Transient, so a status outside the list keeps the rows pending. A 401 stays
    // Transient, while a 409 becomes Rejected. The network flag matters to the outbox: with it the
    // whole flush stops, without it only that company's rows wait.
    PushResult result{Kind::Transient, e.isNetwork(), e.text(), {}, {}};
    for (int status : kRefusals)
        if (e.status() == status) result.kind = Kind::Rejected;
    return result;
}

namespace {

// Refusals that say nothing about the rows: the same request may pass later.
bool isPassing(const QString& sqlState) {
    // These are PostgreSQL SQLSTATE codes, matched mostly by their two-character class: 40P01, a
    // deadlock, passes, while 23505, a unique violation, does not.
    return sqlState.startsWith(QLatin1String("40")) || sqlState.startsWith(QLatin1String("53")) ||
           sqlState.startsWith(QLatin1String("57")) || sqlState == QLatin1String("55P03");
}

// The refusals of an apply_moves or apply_documents answer, by key.
void readRefusals(const QJsonValue& answer, PushResult& result) {
    // The result's kind stays Done, so callers must look in refused before marking a key as sent.
    // Keys are queue keys for moves and document keys for documents. An answer without this array
    // adds no refusals.
    const QJsonArray refused = answer.toObject().value(QStringLiteral("refused")).toArray();
    for (const QJsonValue& r : refused) {
        const QJsonObject o = r.toObject();
        const QString key = o.value(QStringLiteral("key")).toString();
        QString error = o.value(QStringLiteral("error")).toString();
        const QString at = o.value(QStringLiteral("at")).toString();
        // The place is appended after the reason, for example "x" at "k" gives "x (at k)". The
        // outbox searches the reason for a phrase, so the original text has to stay intact within
        // it.
        if (!at.isEmpty()) error += QStringLiteral(" (at ") + at + QLatin1Char(')');
        result.refused.insert(key, error);
        if (isPassing(o.value(QStringLiteral("code")).toString())) result.passing.insert(key);
    }
}

}  // namespace

QCoro::Task<PushResult> SupabaseSync::push(QString table, QString operation, QList<QVariantMap> rows) {
    PushResult result;
    // Nothing to send counts as Done without a request. It also makes the constFirst() calls below
    // valid.
    if (rows.isEmpty()) co_return result;
    try {
        if (operation == QLatin1String("update")) {
            const QVariantMap& row = rows.constFirst();
            const QVariant id = row.value(QStringLiteral("id"));
            if (rows.size() != 1 || !id.isValid() || id.isNull())
                co_return PushResult{PushResult::Kind::Rejected, false,
                                     QStringLiteral("update without an id"), {}, {}};
            QVariantMap clean = _sanitize(table, row);
            // The id selects the row in the filter below and is not itself a column to change.
            clean.remove(QStringLiteral("id"));
            PostgrestQuery query = client().from(table).update(toJson(clean));
            // Asking for the id back is what reveals an update that matched nothing: the request
            // succeeds either way, but the returned array is then empty.
            query.eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
            const QJsonValue updated = co_await query.execute();
            if (updated.toArray().isEmpty())
                result = PushResult{PushResult::Kind::Rejected, false,
                                    QStringLiteral("the update matched no row"), {}, {}};
        } else if (operation == QLatin1String("move")) {
            QJsonArray moves;
            // Moves skip _sanitize because their rows hold amounts to apply, not column values of
            // the table.
            for (const QVariantMap& row : rows) moves.append(toJson(row));
            QJsonObject args;
            args.insert(QStringLiteral("p_moves"), moves);
            const PostgrestQuery query = client().rpc(QStringLiteral("apply_moves"), args);
            readRefusals(co_await query.execute(), result);
        } else if (operation == QLatin1String("delete")) {
            const QVariant id = rows.constFirst().value(QStringLiteral("id"));
            if (rows.size() != 1 || !id.isValid() || id.isNull())
                co_return PushResult{PushResult::Kind::Rejected, false,
                                     QStringLiteral("delete without an id"), {}, {}};
            // A row that is gone already is what the delete wanted.
            PostgrestQuery query = client().from(table).remove();
            query.eq(QStringLiteral("id"), id);
            co_await query.execute();
        } else {
            QJsonArray clean;
            // All rows share one request, so a refusal covers them all; the outbox then resends
            // them one by one to find the refused ones.
            for (const QVariantMap& row : rows) clean.append(toJson(_sanitize(table, row)));
            // One row goes as an object, as it always has; several as one array.
            const QJsonValue body = clean.size() == 1 ? QJsonValue(clean.first()) : QJsonValue(clean);
            const PostgrestQuery query = client().from(table).upsert(body);
            co_await query.execute();
        }
    } catch (const BackendError& e) {
        result = PushResult::fromError(e);
    } catch (const std::exception& e) {
        // Also takes in the missing client, since client() is called inside the try. Such failures
        // say nothing about the rows, so they stay queued; network is false because this is not
        // known to be a lost connection.
        result = PushResult{PushResult::Kind::Transient, false, errorText(e), {}, {}};
    }
    if (result.kind != PushResult::Kind::Done)
        qCWarning(lcSupabaseSync).noquote()
            << QStringLiteral("❌ SupabaseSync.push(%1/%2) FAILED: %3").arg(table, operation, result.error);
    co_return result;
}

QCoro::Task<PushResult> SupabaseSync::pushDocuments(QList<QueuedDocument> documents) {
    PushResult result;
    if (documents.isEmpty()) co_return result;
    try {
        QJsonArray list;
        for (const QueuedDocument& d : documents) {
            QJsonArray ops;
            // The operations keep their queue order within the document, so a row can come before
            // the ones that refer to it.
            for (const QueuedOperation& op : d.operations) {
                const bool move = op.operation == QLatin1String("move");
                QJsonObject o;
                o.insert(QStringLiteral("key"), op.key);
                o.insert(QStringLiteral("op"), op.operation.isEmpty() ? QStringLiteral("upsert") : op.operation);
                o.insert(QStringLiteral("table"), op.table);
                o.insert(QStringLiteral("row"), toJson(move ? op.row : _sanitize(op.table, op.row)));
                ops.append(o);
            }
            list.append(QJsonObject{{QStringLiteral("key"), d.key}, {QStringLiteral("ops"), ops}});
        }
        QJsonObject args;
        args.insert(QStringLiteral("p_documents"), list);
        const PostgrestQuery query = client().rpc(QStringLiteral("apply_documents"), args);
        // A refused document leaves the others in the request unaffected. Only a failure of the
        // request itself reaches the handlers below, and if that is Rejected the outbox sends the
        // documents again singly.
        readRefusals(co_await query.execute(), result);
    } catch (const BackendError& e) {
        result = PushResult::fromError(e);
    } catch (const std::exception& e) {
        result = PushResult{PushResult::Kind::Transient, false, errorText(e), {}, {}};
    }
    if (result.kind != PushResult::Kind::Done)
        qCWarning(lcSupabaseSync).noquote()
            << QStringLiteral("❌ SupabaseSync.pushDocuments(%1) FAILED: %2").arg(documents.size()).arg(result.error);
    co_return result;
}

}  // namespace velkaro
