#include "data/backend_row_cache.h"

#include "common/error_text.h"
#include "data/row_columns.h"
#include "models/record_json.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace velkaro {

namespace {

const QString kId = QStringLiteral("id");

// How this device keeps a column the backend also has.
enum class Local { None, KeepWhenNone, InsertOnly, FlagFalseWhenNone, JsonList };

Local localRule(const QString& table, const QString& column) {
    struct Rule {
        const char* table;
        const char* column;
        Local rule;
    };
    static const Rule rules[] = {
        // Set here (restaurant mode, the unit field); older backends send none.
        {"products", "unit", Local::KeepWhenNone},
        {"products", "product_type", Local::KeepWhenNone},
        // Stock that moved while an audit ran, counted on the device that runs it.
        {"audit_items", "movements_during_audit", Local::InsertOnly},
        {"roles", "is_system", Local::FlagFalseWhenNone},
        {"roles", "permissions", Local::JsonList},
    };
    for (const Rule& r : rules)
        if (table == QLatin1String(r.table) && column == QLatin1String(r.column)) return r.rule;
    return Local::None;
}

// The statement that writes one row carrying `present` of the table's columns.
QString cacheStatement(const CacheTarget& target, const QStringList& present) {
    const bool keep = target.existing == CacheTarget::Existing::Keep;
    const QString insert = QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
                               .arg(keep ? QStringLiteral("OR IGNORE ") : QString(), target.table,
                                    present.join(QStringLiteral(", ")), sqlMarks(present.size()));
    if (keep) return insert;
    QStringList sets, changed;
    for (const QString& column : present) {
        if (column == kId) continue;
        QString value;
        switch (localRule(target.table, column)) {
            case Local::InsertOnly:
                continue;
            case Local::KeepWhenNone:
                value = QStringLiteral("COALESCE(excluded.") + column + QStringLiteral(", ") + target.table +
                        QLatin1Char('.') + column + QLatin1Char(')');
                break;
            default:
                value = QStringLiteral("excluded.") + column;
        }
        sets.append(column + QStringLiteral(" = ") + value);
        changed.append(target.table + QLatin1Char('.') + column + QStringLiteral(" IS NOT ") + value);
    }
    if (sets.isEmpty()) return insert + QStringLiteral(" ON CONFLICT(id) DO NOTHING");
    // A row the backend sends as the device already has it is not rewritten: a reload of a large list
    // then costs a lookup per row, not a rewrite of the row and of every index over it.
    return insert + QStringLiteral(" ON CONFLICT(id) DO UPDATE SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ") + changed.join(QStringLiteral(" OR "));
}

bool isTimeColumn(const QString& column) {
    return column.endsWith(QLatin1String("_at"));
}

bool hasQueue(Transaction& tx) {
    return tx.getOptional(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sync_outbox'"))
        .has_value();
}

// The ids of the table whose change waits in the write queue, or was queued after `afterSeq`.
QSet<QString> pendingIds(Transaction& tx, const QString& table, qint64 afterSeq, bool overRejected) {
    QSet<QString> ids;
    if (!hasQueue(tx)) return ids;
    const Rows rows = tx.getAll(QStringLiteral("SELECT DISTINCT json_extract(payload, '$.id') AS id FROM sync_outbox "
                                               "WHERE table_name = ? AND (synced_at IS NULL OR seq > ?)") +
                                    (overRejected ? QStringLiteral(" AND rejected_at IS NULL") : QString()),
                                {table, afterSeq});
    for (const Row& row : rows) ids.insert(row.value(kId).toString());
    return ids;
}

QueueMark queueMarkIn(Transaction& tx) {
    QueueMark mark;
    mark.lastSeq = 0;
    if (!hasQueue(tx)) return mark;
    // The queue's counter, not its largest row: a purged or replaced row's position is never reused.
    if (const std::optional<Row> last = tx.getOptional(
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'sync_outbox'")))
        mark.lastSeq = last->value(QStringLiteral("seq")).toLongLong();
    const Rows rows = tx.getAll(QStringLiteral("SELECT seq, table_name, json_extract(payload, '$.id') AS id "
                                               "FROM sync_outbox WHERE synced_at IS NULL"));
    for (const Row& row : rows) {
        mark.queued[row.value(QStringLiteral("table_name")).toString()].insert(row.value(kId).toString());
        mark.pendingSeqs.insert(row.value(QStringLiteral("seq")).toLongLong());
    }
    return mark;
}

// A counter's moves that the backend has not had yet, summed.
struct Rebase {
    QHash<QString, double> sums;
    QSet<QString> floored;
};

// The ids among `kept` whose only queue rows that count for this copy are moves still unsent: their
// backend figures can take those moves on top. A move sent since the mark may or may not be in the
// backend's answer, so its row is left as it is, as is any row with another kind of change waiting.
QHash<QString, Rebase> rebasesIn(Transaction& tx, const QString& table, const QueueMark& asked,
                                 const QSet<QString>& kept, bool overRejected) {
    QHash<QString, Rebase> out;
    if (kept.isEmpty() || !hasQueue(tx)) return out;
    QJsonArray seqs;
    for (qint64 seq : asked.pendingSeqs) seqs.append(seq);
    const Rows rows = tx.getAll(
        QStringLiteral("SELECT json_extract(payload, '$.id') AS id, operation, synced_at IS NULL AS unsent, payload "
                       "FROM sync_outbox WHERE table_name = ? "
                       "AND (synced_at IS NULL OR seq > ? OR seq IN (SELECT value FROM json_each(?)))") +
            (overRejected ? QStringLiteral(" AND rejected_at IS NULL") : QString()),
        {table, asked.lastSeq, QString::fromUtf8(QJsonDocument(seqs).toJson(QJsonDocument::Compact))});
    QSet<QString> blocked;
    for (const Row& row : rows) {
        const QString id = row.value(kId).toString();
        if (!kept.contains(id) || blocked.contains(id)) continue;
        if (row.value(QStringLiteral("operation")).toString() != QLatin1String("move") ||
            row.value(QStringLiteral("unsent")).toInt() != 1) {
            blocked.insert(id);
            out.remove(id);
            continue;
        }
        const QJsonObject payload =
            QJsonDocument::fromJson(row.value(QStringLiteral("payload")).toString().toUtf8()).object();
        const QJsonObject deltas = payload.value(QStringLiteral("deltas")).toObject();
        Rebase& r = out[id];
        for (auto it = deltas.constBegin(); it != deltas.constEnd(); ++it) {
            r.sums[it.key()] += it.value().toDouble();
            if (payload.value(QStringLiteral("floor")).toBool()) r.floored.insert(it.key());
        }
    }
    // A kept id without any row here (kept for the mark alone) has no entry and stays as it is.
    return out;
}

// The backend's row with its moved counters rebased; a counter the row does not carry stays local.
QJsonObject rebased(const QJsonObject& row, const Rebase& r) {
    QJsonObject out = row;
    for (auto it = r.sums.constBegin(); it != r.sums.constEnd(); ++it) {
        if (!out.contains(it.key())) continue;
        double value = out.value(it.key()).toDouble() + it.value();
        if (r.floored.contains(it.key())) value = std::max(value, 0.0);
        out.insert(it.key(), value);
    }
    return out;
}

struct Prepared {
    QString id;
    QString sql;
    QVariantList params;
};

// The statements of one batch by the columns a row carries. The rows of a page mostly carry the same
// columns: the last one is found again without joining and hashing the column names.
struct Statements {
    QHash<QString, QString> byColumns;
    QStringList lastColumns;
    QString last;

    const QString& of(const CacheTarget& target, const QStringList& present) {
        if (!last.isEmpty() && present == lastColumns) return last;
        const QString key = present.join(QLatin1Char(','));
        auto it = byColumns.find(key);
        if (it == byColumns.end()) it = byColumns.insert(key, cacheStatement(target, present));
        lastColumns = present;
        last = *it;
        return last;
    }
};

// The statement of one row, or none (with the reason) when the row cannot be written.
std::optional<Prepared> prepareRow(const CacheTarget& target, const QList<Local>& rules,
                                   const QJsonObject& row, Statements& statements, QString* reason) {
    const QJsonValue id = row.value(kId);
    if (!id.isString() || id.toString().isEmpty()) {
        *reason = QStringLiteral("a row without an id");
        return std::nullopt;
    }
    QStringList present;
    QVariantList params;
    present.reserve(target.cleared.size() + target.columns.size());
    params.reserve(present.capacity());
    for (const QString& column : target.cleared) {
        present.append(column);
        params.append(QVariant());
    }
    for (qsizetype c = 0; c < target.columns.size(); ++c) {
        const QString& column = target.columns.at(c);
        if (!target.cleared.isEmpty() && target.cleared.contains(column)) continue;
        if (rules.at(c) == Local::FlagFalseWhenNone) {
            present.append(column);
            params.append(row.value(column).toBool() ? 1 : 0);
            continue;
        }
        const auto cell = row.constFind(column);  // one look-up per column: a page has thousands of rows
        if (cell == row.constEnd() && target.missing == CacheTarget::Missing::KeepLocal) continue;
        QVariant value =
            localCellValue(target.table, column, cell == row.constEnd() ? QJsonValue(QJsonValue::Undefined) : *cell);
        if (target.localTimes && isTimeColumn(column) && value.typeId() == QMetaType::QString)
            value = localTimeText(value.toString());
        present.append(column);
        params.append(std::move(value));
    }
    return Prepared{id.toString(), statements.of(target, present), std::move(params)};
}

}  // namespace

QVariant localCellValue(const QString& table, const QString& column, const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return QVariant();
        case QJsonValue::Bool:
            return value.toBool();
        case QJsonValue::Double:
            return value.toVariant();
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Array: {
            const QJsonArray items = value.toArray();
            bool texts = localRule(table, column) != Local::JsonList;
            for (qsizetype i = 0; texts && i < items.size(); ++i) texts = items.at(i).isString();
            if (texts) {
                QStringList parts;
                for (qsizetype i = 0; i < items.size(); ++i) parts.append(items.at(i).toString());
                return parts.join(QLatin1Char(','));
            }
            return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
        }
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return QVariant();
}

QString localTimeText(const QString& text) {
    static const QRegularExpression zoned(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?\\s*(Z|z|[+-]\\d{2}(:?\\d{2})?)$"));
    if (!zoned.match(text).hasMatch()) return text;
    const QDateTime local = json::parseDateTime(text);
    return local.isValid() ? json::formatDateTime(local) : text;
}

CachedRows writeBackendRows(Transaction& tx, const CacheTarget& target, const QJsonArray& rows) {
    CachedRows result;
    result.pending = keptLocalIds(tx, target.table, target.asked, target.overRejected);
    Statements statements;
    QList<Local> rules;
    rules.reserve(target.columns.size());
    for (const QString& column : target.columns) rules.append(localRule(target.table, column));
    const QHash<QString, Rebase> rebases =
        rebasesIn(tx, target.table, target.asked, result.pending, target.overRejected);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString reason;
        QJsonObject row = rows.at(i).toObject();
        const QString id = row.value(kId).toString();
        const bool kept = result.pending.contains(id);
        const auto rebase = kept ? rebases.constFind(id) : rebases.constEnd();
        if (kept && rebase == rebases.constEnd()) continue;
        if (rebase != rebases.constEnd()) row = rebased(row, *rebase);
        const std::optional<Prepared> p = prepareRow(target, rules, row, statements, &reason);
        if (!p) {
            result.skipped.append(reason);
            continue;
        }
        tx.execute(p->sql, p->params);
        ++result.written;
    }
    return result;
}

QCoro::Task<CachedRows> cacheBackendRows(PowerSyncDb& db, CacheTarget target, QJsonArray rows) {
    if (rows.isEmpty()) co_return CachedRows();
    // Named function objects: a lambda built inside the awaited expression is destroyed twice by the
    // compiler we build with. The statements are built on the database worker, not the UI thread.
    const std::function<CachedRows(Transaction&)> all = [target, rows](Transaction& tx) {
        return writeBackendRows(tx, target, rows);
    };
    std::exception_ptr failure;
    try {
        CachedRows written = co_await db.writeTransaction(all);
        co_return written;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Something in the page failed: each row on its own, so only the rows that fail are lost.
    CachedRows result;
    QString firstError;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonArray one{rows.at(i)};
        const std::function<CachedRows(Transaction&)> single = [target, one](Transaction& tx) {
            return writeBackendRows(tx, target, one);
        };
        try {
            const CachedRows r = co_await db.writeTransaction(single);
            result.pending = r.pending;
            result.written += r.written;
            result.skipped += r.skipped;
        } catch (const std::exception& e) {
            const QString id = rows.at(i).toObject().value(kId).toString();
            if (firstError.isEmpty()) firstError = errorText(e);
            result.skipped.append(QStringLiteral("row ") + id + QStringLiteral(": ") + errorText(e));
        }
    }
    if (result.written == 0 && !firstError.isEmpty()) std::rethrow_exception(failure);
    co_return result;
}

QSet<QString> keptLocalIds(Transaction& tx, const QString& table, const QueueMark& asked, bool overRejected) {
    QSet<QString> ids = pendingIds(tx, table, asked.lastSeq, overRejected);
    ids.unite(asked.queued.value(table));
    return ids;
}

QCoro::Task<QueueMark> markQueue(PowerSyncDb& db) {
    const std::function<QueueMark(Transaction&)> mark = [](Transaction& tx) { return queueMarkIn(tx); };
    QueueMark taken = co_await db.writeTransaction(mark);
    co_return taken;
}

}  // namespace velkaro
