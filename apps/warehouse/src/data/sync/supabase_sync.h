#pragma once

#include "state/provider.h"

#include <qcorotask.h>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <stdexcept>

namespace velkaro {

class BackendError;
class SupabaseClient;

// How the backend took one push of the write queue.
struct PushResult {
    enum class Kind {
        Done,
        Transient,  // no answer, a time-out, a server error, an expired session: try again later
        Rejected,   // the backend refused the rows themselves: trying again will not help
    };
    Kind kind = Kind::Done;
    bool network = false;  // Transient because no answer arrived at all
    QString error;         // why, for the log and the queue row; never holds a key or token
    // Done: the moves or documents the backend refused in an accepted request, by key, with the reason.
    QHash<QString, QString> refused;
    // Done: the refused keys whose refusal may pass on a later try (a deadlock, a lock or time limit).
    QSet<QString> passing;

    static PushResult fromError(const BackendError& e);
};

// One queued write of a document: its queue key, table, operation ("upsert", "update", "delete" or
// "move") and row (a move's row: "id", "deltas", "floor").
struct QueuedOperation {
    QString key;
    QString table;
    QString operation;
    QVariantMap row;
};

// A document's queued writes, applied by the backend all or none.
struct QueuedDocument {
    QString key;
    QList<QueuedOperation> operations;
};

// The write queue's requests to the backend's tables: each push is one request, tried once, and its
// outcome is returned for the queue to keep, retry or reject the rows. Every row is cleaned by
// _sanitize first: local 1/0 flags become booleans and local-only columns are dropped.
//
// A row is a map of column to value (text, number, bool, null, or a list for list columns).
// The composition root makes one over the run's backend client (supabaseSyncProvider); tests build
// their own over a client of their own.
class SupabaseSync {
public:
    explicit SupabaseSync(SupabaseClient* client);

    // One request of the outbox: "update" takes exactly one row and updates it by its own id; "delete"
    // takes exactly one row and deletes by its id (a row already gone counts as done); any other
    // operation upserts all rows at once (they must have the same keys). An update that matches no row
    // (gone, or not this session's to change) is Rejected. "move" sends all rows (each with its "key",
    // "table", "id", "deltas" and "floor") to the backend's apply_moves in one call; `table` is unused.
    QCoro::Task<PushResult> push(QString table, QString operation, QList<QVariantMap> rows);

    // Documents in one request to the backend's apply_documents: each applied whole in its own backend
    // transaction, or refused whole (named in `refused` by its key, the reason naming the write that
    // failed). Rejected or Transient when the request itself fails.
    QCoro::Task<PushResult> pushDocuments(QList<QueuedDocument> documents);

    // The rows of `table` whose `column` is one of `values`, as this session may read them: to read
    // back what the backend holds after it refused a change.
    QCoro::Task<QJsonArray> readWhereIn(QString table, QString column, QVariantList values);

    static QVariantMap _sanitize(const QString& table, const QVariantMap& row);
    // Hears every answer of the backend to any request of this client (see SupabaseClient::onAnswered).
    vx::Subscription onAnswered(std::function<void()> listener);

private:
    SupabaseClient& client();

    SupabaseClient* _supabase;
};

// The root scope's mirror over its backend client; the composition root provides it.
inline const vx::Provider<SupabaseSync*> supabaseSyncProvider{"supabaseSync", [](vx::Ref&) -> SupabaseSync* {
    throw std::logic_error("the backend mirror is made at start-up and given to the root scope");
}};

}  // namespace velkaro
