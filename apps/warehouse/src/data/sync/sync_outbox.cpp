#include "data/sync/sync_outbox.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "models/record_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>

#include <exception>

namespace velkaro {

namespace {

Q_LOGGING_CATEGORY(lcSyncOutbox, "velkaro.sync.outbox")

const QString kInsert = QStringLiteral(
    "INSERT OR REPLACE INTO sync_outbox (id, table_name, operation, payload, created_at, attempts) "
    "VALUES (?, ?, ?, ?, ?, 0)");

const QString kPurge =
    QStringLiteral("DELETE FROM sync_outbox WHERE synced_at IS NOT NULL AND synced_at < ?");
const QString kBatch = QStringLiteral(
    "SELECT seq, id, table_name, operation, payload FROM sync_outbox WHERE synced_at IS NULL ORDER BY seq "
    "LIMIT ?");
const QString kMarkDone =
    QStringLiteral("UPDATE sync_outbox SET synced_at = ?, last_error = NULL WHERE id = ? AND seq = ?");
const QString kClose = QStringLiteral("UPDATE sync_outbox SET synced_at = ?, last_error = ? WHERE seq = ?");
const QString kMarkFailed =
    QStringLiteral("UPDATE sync_outbox SET attempts = attempts + 1, last_error = ? WHERE id = ? AND seq = ?");
const QString kUploadFailed = QStringLiteral("upload failed");
const QString kInvalidRow = QStringLiteral("invalid row");
const QString kBadPayload = QStringLiteral("bad payload");

bool isNone(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

}  // namespace

SyncOutbox::SyncOutbox(PowerSyncDb* db, SupabaseSync* sync, QObject* parent)
    : QObject(parent), m_db(db), m_sync(sync), m_now([] { return QDateTime::currentDateTime(); }) {}

SyncOutbox::~SyncOutbox() = default;

PowerSyncDb& SyncOutbox::db() {
    if (!m_db) throw std::logic_error("the write queue has no database");
    return *m_db;
}

SupabaseSync& SyncOutbox::sync() {
    if (!m_sync) throw std::logic_error("the write queue has no backend mirror");
    return *m_sync;
}

QString SyncOutbox::nowText() const {
    return json::formatDateTime(m_now());
}

bool SyncOutbox::isKnownTable(const QString& table) {
    static const QSet<QString> known = [] {
        QSet<QString> names;
        for (const DeclaredTable& t : declaredTables()) names.insert(t.name);
        return names;
    }();
    return known.contains(table);
}

QVariantList SyncOutbox::insertParams(const QString& table, const QString& operation,
                                      const QVariantMap& row) const {
    const QVariant id = row.value(QString::fromUtf8("id"));
    const QString rowId = isNone(id) ? newUuid() : id.toString();
    const QString key = table + QLatin1Char(':') + rowId + QLatin1Char(':') + operation;
    const QByteArray payload = QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact);
    return {key, table, operation, QString::fromUtf8(payload), nowText()};
}

QCoro::Task<> SyncOutbox::start() {
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kPeriodMs);
        connect(m_timer, &QTimer::timeout, this, &SyncOutbox::flushInBackground);
        m_timer->start();
    }
    flushInBackground();
    co_return;
}

QCoro::Task<> SyncOutbox::enqueue(QString table, QString operation, QVariantMap row) {
    try {
        co_await db().execute(kInsert, insertParams(table, operation, row));
    } catch (const std::exception& e) {
        qCWarning(lcSyncOutbox).noquote() << QString::fromUtf8("[SyncOutbox] enqueue(%1) failed: %2")
                                                 .arg(table, errorText(e));
        co_return;
    }
    flushInBackground();
}

void SyncOutbox::enqueueIn(Transaction& tx, const QString& table, const QString& operation,
                           const QVariantMap& row) {
    tx.execute(kInsert, insertParams(table, operation, row));
    // Runs on the database worker. The flush is posted to this object's thread; its first read is queued
    // behind the caller's transaction, so it sees the committed rows (or none after a rollback).
    QMetaObject::invokeMethod(this, &SyncOutbox::flushInBackground, Qt::QueuedConnection);
}

void SyncOutbox::flushInBackground() {
    // The task finishes on its own; flush() never throws.
    m_tasks.run(flush());
}

QCoro::Task<> SyncOutbox::flush() {
    if (m_flushing) co_return;
    m_flushing = true;
    QString failure;
    try {
        co_await pushPending();
        const QString cutoff = json::formatDateTime(m_now().addSecs(-kRetentionSeconds));
        const QVariantList purgeParams{cutoff};
        co_await db().execute(kPurge, purgeParams);
    } catch (const std::exception& e) {
        failure = errorText(e);
    } catch (...) {
        failure = QString::fromUtf8("unknown error");
    }
    if (!failure.isNull())
        qCWarning(lcSyncOutbox).noquote() << QString::fromUtf8("[SyncOutbox] flush failed: ") + failure;
    m_flushing = false;
}

QCoro::Task<> SyncOutbox::pushPending() {
    const QVariantList batchParams{kBatchSize};
    for (;;) {
        const Rows batch = co_await db().getAll(kBatch, batchParams);
        if (batch.isEmpty()) co_return;
        for (const Row& entry : batch) {
            const qint64 seq = entry.value(QString::fromUtf8("seq")).toLongLong();
            const QVariant key = entry.value(QString::fromUtf8("id"));
            const QString table = entry.value(QString::fromUtf8("table_name")).toString();
            const QVariant payload = entry.value(QString::fromUtf8("payload"));
            if (table.isEmpty() || isNone(payload) || isNone(key)) {
                co_await close(seq, kInvalidRow);
                continue;
            }
            QJsonParseError parseError{};
            const QJsonDocument doc = QJsonDocument::fromJson(payload.toString().toUtf8(), &parseError);
            if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
                const QString why = parseError.error != QJsonParseError::NoError
                                        ? parseError.errorString()
                                        : QString::fromUtf8("the payload is not a JSON object");
                qCWarning(lcSyncOutbox).noquote()
                    << QString::fromUtf8("[SyncOutbox] bad payload for %1: %2").arg(key.toString(), why);
                co_await close(seq, kBadPayload);
                continue;
            }
            QString operation = entry.value(QString::fromUtf8("operation")).toString();
            if (operation.isEmpty()) operation = QString::fromUtf8("upsert");
            const QVariantMap row = doc.object().toVariantMap();
            // Neither can ever succeed; left pending they would hold back every later row for good.
            const bool updateWithoutId =
                operation == QLatin1String("update") && isNone(row.value(QString::fromUtf8("id")));
            if (!isKnownTable(table) || updateWithoutId) {
                co_await close(seq, kInvalidRow);
                continue;
            }
            const bool pushed = co_await sync().tryPush(table, operation, row);
            if (!pushed) {
                co_await _markFailed(key.toString(), seq);
                co_return;
            }
            const QVariantList doneParams{nowText(), key, seq};
            co_await db().execute(kMarkDone, doneParams);
        }
    }
}

QCoro::Task<> SyncOutbox::close(qint64 seq, QString reason) {
    const QVariantList params{nowText(), reason, seq};
    co_await db().execute(kClose, params);
}

QCoro::Task<> SyncOutbox::_markFailed(QString key, qint64 seq) {
    try {
        const QVariantList params{kUploadFailed, key, seq};
        co_await db().execute(kMarkFailed, params);
    } catch (const std::exception&) {
        // Counting the attempt is best-effort; the row stays pending either way.
    }
}

}  // namespace velkaro
