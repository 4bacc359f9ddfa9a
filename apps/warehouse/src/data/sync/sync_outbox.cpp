#include "data/sync/sync_outbox.h"

#include "common/error_text.h"
#include "common/ids.h"
#include "data/backend_row_cache.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "models/record_json.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>

namespace velkaro {

namespace {

Q_LOGGING_CATEGORY(lcSyncOutbox, "velkaro.sync.outbox")

const QString kInsert = QStringLiteral(
    "INSERT OR REPLACE INTO sync_outbox (id, table_name, operation, payload, created_at, attempts, "
    "company_id, document_id) "
    "VALUES (?, ?, ?, ?, ?, 0, ?, ?)");

const QString kPurge =
    QStringLiteral("DELETE FROM sync_outbox WHERE synced_at IS NOT NULL AND synced_at < ?");
// Pending rows after a position: rows placed meanwhile (new, or replaced with a new seq) come later.
const QString kBatch = QStringLiteral(
    "SELECT seq, id, table_name, operation, payload, company_id, document_id FROM sync_outbox "
    "WHERE synced_at IS NULL AND rejected_at IS NULL AND seq > ? ORDER BY seq LIMIT ?");
// A row replaced while in flight has a new seq, so marking by seq leaves its new version pending.
const QString kMarkDone = QStringLiteral(
    "UPDATE sync_outbox SET synced_at = ?, last_error = NULL WHERE seq IN (SELECT value FROM json_each(?))");
const QString kMarkRejected = QStringLiteral(
    "UPDATE sync_outbox SET rejected_at = ?, attempts = attempts + 1, last_error = ? WHERE seq = ?");
const QString kMarkManyRejected = QStringLiteral(
    "UPDATE sync_outbox SET rejected_at = ?, attempts = attempts + 1, last_error = ? "
    "WHERE seq IN (SELECT value FROM json_each(?))");
const QString kClose = QStringLiteral("UPDATE sync_outbox SET synced_at = ?, last_error = ? WHERE seq = ?");
const QString kMarkFailed =
    QStringLiteral("UPDATE sync_outbox SET attempts = attempts + 1, last_error = ? WHERE id = ? AND seq = ?");
const QString kRejectedCount = QStringLiteral(
    "SELECT count(*) AS n FROM sync_outbox WHERE synced_at IS NULL AND rejected_at IS NOT NULL");
const QString kRetryRejected = QStringLiteral(
    "UPDATE sync_outbox SET rejected_at = NULL WHERE synced_at IS NULL AND rejected_at IS NOT NULL");
// The queued version of an update that has not been pushed yet.
const QString kPendingPayload =
    QStringLiteral("SELECT payload FROM sync_outbox WHERE id = ? AND synced_at IS NULL");
const QString kUploadFailed = QStringLiteral("upload failed");
// Whether a queue row was refused (kept rejected) by the backend.
const QString kIsRejected =
    QStringLiteral("SELECT last_error FROM sync_outbox WHERE id = ? AND synced_at IS NULL AND rejected_at IS NOT NULL");
const QString kInvalidRow = QStringLiteral("invalid row");
const QString kBadPayload = QStringLiteral("bad payload");

using json::isNone;

// The document a posting on this thread is queuing; empty outside any.
thread_local QString t_document;

QString seqList(const QList<qint64>& seqs) {
    QJsonArray list;
    for (qint64 seq : seqs) list.append(seq);
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

}  // namespace

DocumentScope::DocumentScope(Transaction&) : m_outer(t_document.isEmpty()) {
    if (m_outer) t_document = newUuid();
}

DocumentScope::~DocumentScope() {
    if (m_outer) t_document.clear();
}

QString DocumentScope::current() {
    return t_document;
}

// Rows go in one request only with the same table, operation and columns: in an array upsert a
// column missing from one row would be written as NULL. Moves of any table go together.
bool SyncOutbox::Entry::joins(const Entry& other) const {
    if (operation == kMove || other.operation == kMove) return operation == other.operation;
    return operation != QLatin1String("update") && operation != QLatin1String("delete") &&
           table == other.table && operation == other.operation && row.keys() == other.row.keys();
}

const QString SyncOutbox::kMove = QStringLiteral("move");

SyncOutbox::SyncOutbox(PowerSyncDb* db, SupabaseSync* sync, QObject* parent)
    : QObject(parent), m_db(db), m_sync(sync), m_now([] { return QDateTime::currentDateTime(); }) {
    // The backend answered something (a list, the realtime's read after its reconnect): go out now.
    if (m_sync)
        m_answered = m_sync->onAnswered([this] {
            if (!m_unreachable) return;
            m_unreachable = false;
            m_backoffMs = 0;
            if (m_retry) m_retry->stop();
            // A flush under way (the back-off's) is already going out.
            if (!m_flushing) QMetaObject::invokeMethod(this, &SyncOutbox::flushInBackground, Qt::QueuedConnection);
        });
}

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

void SyncOutbox::setCompany(const QString& companyId) {
    const QMutexLocker lock(&m_companyLock);
    m_company = companyId;
}

QString SyncOutbox::company() const {
    const QMutexLocker lock(&m_companyLock);
    return m_company;
}

QString SyncOutbox::rejectedMessage(int count) {
    return QStringLiteral("Не удалось отправить изменений на сервер: %1").arg(count);
}

QVariantList SyncOutbox::insertParams(const QString& table, const QString& operation,
                                      const QVariantMap& row) const {
    const QVariant id = row.value(QString::fromUtf8("id"));
    const QVariant ownCompany = row.value(QString::fromUtf8("company_id"));
    QString company = isNone(ownCompany) ? QString() : ownCompany.toString();
    if (company.isEmpty()) company = this->company();
    const QString rowId = isNone(id) ? newUuid() : id.toString();
    QString key = table + QLatin1Char(':') + rowId + QLatin1Char(':') + operation;
    // Every move stands on its own: two sales of one product are two moves, never one replacing the other.
    if (operation == kMove) key += QLatin1Char(':') + newUuid();
    const QByteArray payload = json::compactJson(row);
    const QString& document = t_document;
    return {key,       table,
            operation, QString::fromUtf8(payload),
            nowText(), company.isEmpty() ? QVariant() : QVariant(company),
            document.isEmpty() ? QVariant() : QVariant(document)};
}

QVariantMap SyncOutbox::withPendingColumns(Transaction& tx, const QString& table, const QString& operation,
                                           const QVariantMap& row) const {
    // An update sets only its own columns. Replacing a pending one whole would lose the columns only
    // the earlier one set (an edit's name followed by a receipt's stock), so the two are joined.
    if (operation != QLatin1String("update")) return row;
    const QVariant id = row.value(QString::fromUtf8("id"));
    if (isNone(id)) return row;
    const QString key = table + QLatin1Char(':') + id.toString() + QLatin1Char(':') + operation;
    const std::optional<Row> pending = tx.getOptional(kPendingPayload, {key});
    if (!pending) return row;
    const QJsonDocument doc =
        QJsonDocument::fromJson(pending->value(QString::fromUtf8("payload")).toString().toUtf8());
    if (!doc.isObject()) return row;
    QVariantMap merged = doc.object().toVariantMap();
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) merged.insert(it.key(), it.value());
    return merged;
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
        const std::function<void(Transaction&)> write = [this, table, operation, row](Transaction& tx) {
            tx.execute(kInsert, insertParams(table, operation, withPendingColumns(tx, table, operation, row)));
        };
        co_await db().writeTransaction(write);
    } catch (const std::exception& e) {
        qCWarning(lcSyncOutbox).noquote() << QString::fromUtf8("[SyncOutbox] enqueue(%1) failed: %2")
                                                 .arg(table, errorText(e));
        co_return;
    }
    flushInBackground();
}

void SyncOutbox::enqueueIn(Transaction& tx, const QString& table, const QString& operation,
                           const QVariantMap& row) {
    tx.execute(kInsert, insertParams(table, operation, withPendingColumns(tx, table, operation, row)));
    // Runs on the database worker. The flush is posted to this object's thread; its first read is queued
    // behind the caller's transaction, so it sees the committed rows (or none after a rollback).
    QMetaObject::invokeMethod(this, &SyncOutbox::flushInBackground, Qt::QueuedConnection);
}

void SyncOutbox::enqueueMove(Transaction& tx, const QString& table, const QString& id, const QVariantMap& deltas,
                             bool floorAtZero, const QString& after) {
    QVariantMap amounts;
    for (auto it = deltas.constBegin(); it != deltas.constEnd(); ++it)
        if (!isNone(it.value()) && it.value().toDouble() != 0.0) amounts.insert(it.key(), it.value());
    if (amounts.isEmpty()) return;
    QVariantMap row{{QStringLiteral("id"), id}, {QStringLiteral("deltas"), amounts}, {QStringLiteral("floor"), floorAtZero}};
    if (!after.isEmpty()) row.insert(QStringLiteral("after"), after);
    tx.execute(kInsert, insertParams(table, kMove, row));
    QMetaObject::invokeMethod(this, &SyncOutbox::flushInBackground, Qt::QueuedConnection);
}

void SyncOutbox::flushInBackground() {
    // While nothing answers, the back-off or the next answer starts the flush.
    if (m_unreachable) return;
    // The task finishes on its own; flush() never throws.
    m_tasks.run(flush());
}

void SyncOutbox::retryLater() {
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, [this] { m_tasks.run(flush()); });
    }
    m_backoffMs = m_backoffMs == 0 ? 1000 : std::min(m_backoffMs * 2, kPeriodMs);
    m_retry->start(m_backoffMs);
}

QCoro::Task<> SyncOutbox::flush() {
    // A request while a flush runs is not dropped: rows queued after its last read would wait for
    // the next write or tick otherwise. The running flush goes round once more instead.
    if (m_flushing) {
        m_flushAgain = true;
        // A caller that waits for its rows to go (a reconnect's own flush may already be running)
        // returns once that flush, with its extra round, has ended.
        co_await m_flushWaits.next();
        co_return;
    }
    m_flushing = true;
    bool unreachable = false;
    do {
        m_flushAgain = false;
        QString failure;
        try {
            unreachable = co_await pushPending();
            const QString cutoff = json::formatDateTime(m_now().addSecs(-kRetentionSeconds));
            const QVariantList purgeParams{cutoff};
            co_await db().execute(kPurge, purgeParams);
            // The back-off or the next answer tries again; but a flush asked for while this round ran
            // (a reconnect's) must not be lost behind an answer from before it.
            if (unreachable && !m_flushAgain) break;
        } catch (const std::exception& e) {
            failure = errorText(e);
        } catch (...) {
            failure = QString::fromUtf8("unknown error");
        }
        if (!failure.isNull()) {
            qCWarning(lcSyncOutbox).noquote() << QString::fromUtf8("[SyncOutbox] flush failed: ") + failure;
            break;  // the next write or tick tries again
        }
    } while (m_flushAgain);
    m_flushAgain = false;
    m_flushing = false;
    m_unreachable = unreachable;
    if (unreachable)
        retryLater();
    else {
        m_backoffMs = 0;
        if (m_retry) m_retry->stop();
    }
    m_flushWaits.release();
    emit flushed();
}

QCoro::Task<int> SyncOutbox::rejectedCount() {
    try {
        const QVariantList none;
        const Row row = co_await db().get(kRejectedCount, none);
        co_return row.value(QString::fromUtf8("n")).toInt();
    } catch (const std::exception& e) {
        qCWarning(lcSyncOutbox).noquote()
            << QString::fromUtf8("[SyncOutbox] rejected count failed: ") + QString::fromUtf8(e.what());
    }
    co_return -1;
}

QCoro::Task<int> SyncOutbox::retryRejected() {
    // A running flush has passed the rows that are about to become pending again; let it end first.
    while (m_flushing) co_await m_flushWaits.next();
    try {
        const QVariantList none;
        co_await db().execute(kRetryRejected, none);
    } catch (const std::exception& e) {
        qCWarning(lcSyncOutbox).noquote()
            << QString::fromUtf8("[SyncOutbox] retry of rejected rows failed: ") +
                   QString::fromUtf8(e.what());
        co_return -1;
    }
    while (m_flushing) co_await m_flushWaits.next();
    co_await flush();
    co_return co_await rejectedCount();
}

QCoro::Task<bool> SyncOutbox::pushPending() {
    // Companies whose queue stopped at a passing failure in this flush; their later rows wait.
    QSet<QString> held;
    m_refusedWithSettlement.clear();
    const QString session = company();
    qint64 after = 0;
    for (;;) {
        const QVariantList batchParams{after, kBatchSize};
        Rows batch = co_await db().getAll(kBatch, batchParams);
        if (batch.isEmpty()) co_return false;
        // A document is never cut between two reads: the rest of the last row's document joins this one
        // (its rows are queued in one transaction, so they follow one another).
        const QString last = batch.size() >= kBatchSize
                                 ? batch.constLast().value(QStringLiteral("document_id")).toString()
                                 : QString();
        while (!last.isEmpty()) {
            const QVariantList moreParams{batch.constLast().value(QStringLiteral("seq")).toLongLong(), kBatchSize};
            const Rows more = co_await db().getAll(kBatch, moreParams);
            qsizetype taken = 0;
            for (; taken < more.size(); ++taken) {
                if (more.at(taken).value(QStringLiteral("document_id")).toString() != last) break;
                batch.append(more.at(taken));
            }
            if (taken < more.size() || more.size() < kBatchSize) break;
        }
        after = batch.constLast().value(QString::fromUtf8("seq")).toLongLong();

        // Each company's rows in queue order; companies are independent of one another.
        QList<QString> companies;
        QHash<QString, QList<Entry>> byCompany;
        for (const Row& r : batch) {
            const qint64 seq = r.value(QString::fromUtf8("seq")).toLongLong();
            const QVariant key = r.value(QString::fromUtf8("id"));
            const QString table = r.value(QString::fromUtf8("table_name")).toString();
            const QVariant payload = r.value(QString::fromUtf8("payload"));
            const QString company = r.value(QString::fromUtf8("company_id")).toString();
            if (held.contains(company)) continue;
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
            QString operation = r.value(QString::fromUtf8("operation")).toString();
            if (operation.isEmpty()) operation = QString::fromUtf8("upsert");
            const QVariantMap row = doc.object().toVariantMap();
            // Neither can ever succeed; left pending they would hold back every later row for good.
            const bool updateWithoutId =
                (operation == QLatin1String("update") || operation == QLatin1String("delete")) &&
                isNone(row.value(QString::fromUtf8("id")));
            if (!isKnownTable(table) || updateWithoutId) {
                co_await close(seq, kInvalidRow);
                continue;
            }
            // Another company's row is hidden from this session, so the backend answers its delete as
            // done without deleting anything. Set aside, it goes when its company signs in here again.
            // While the session's company is not known yet (a session restored at start, a sign-in
            // still under way) any company's delete waits, pending.
            if (operation == QLatin1String("delete") && !company.isEmpty() && company != session) {
                if (session.isEmpty()) continue;
                co_await markRejected(seq, QString::fromUtf8("another company's delete, kept for its session"));
                continue;
            }
            if (!byCompany.contains(company)) companies.append(company);
            byCompany[company].append(Entry{seq, key.toString(), table, operation, row,
                                            r.value(QStringLiteral("document_id")).toString()});
        }

        for (const QString& company : companies) {
            const QList<Entry> entries = byCompany.value(company);
            const Stop stop = co_await pushCompany(entries);
            if (stop == Stop::Flush) co_return true;
            if (stop == Stop::Company) held.insert(company);
        }
    }
}

namespace {

// The tables whose rows a document table's rows refer to (their foreign keys, or the parent row-level
// security looks up). Rows of any other table are never moved ahead of anything.
const QHash<QString, QStringList>& parentTables() {
    static const QHash<QString, QStringList> parents{
        {QStringLiteral("sales"), {}},
        {QStringLiteral("arrivals"), {}},
        {QStringLiteral("transfers"), {}},
        {QStringLiteral("write_offs"), {}},
        {QStringLiteral("audits"), {}},
        {QStringLiteral("sale_items"), {QStringLiteral("sales")}},
        {QStringLiteral("arrival_items"), {QStringLiteral("arrivals")}},
        {QStringLiteral("transfer_items"), {QStringLiteral("transfers")}},
        {QStringLiteral("write_off_items"), {QStringLiteral("write_offs")}},
        {QStringLiteral("audit_items"), {QStringLiteral("audits")}},
    };
    return parents;
}

}  // namespace

namespace {

// The rows of a settled row that its settlement changes too: (table, column naming the settled row).
std::optional<std::pair<QString, QString>> settledLines(const QString& table) {
    if (table == QLatin1String("transfers")) return std::pair{QStringLiteral("transfer_items"), QStringLiteral("transfer_id")};
    if (table == QLatin1String("sales")) return std::pair{QStringLiteral("sale_items"), QStringLiteral("sale_id")};
    return std::nullopt;
}

}  // namespace

QList<QList<SyncOutbox::Entry>> SyncOutbox::groupsOf(const QList<Entry>& entries) {
    // Documents queued one after another alternate their tables (a sale, its lines, its moves, the next
    // sale…), so joining only neighbours sends a request per table per document. A row joins the last
    // earlier request of its kind instead, as long as nothing it needs is queued between: no row with
    // its own id (an insert its move or update needs, a delete it must follow) and no row of a table it
    // refers to. Moves refer to their own row only; rows of other tables join their neighbours only.
    struct Group {
        QList<Entry> rows;
        QSet<QString> ids;  // table:id and queue key of its rows
    };
    QList<Group> groups;
    for (const Entry& e : entries) {
        const QString rowKey = e.table + QLatin1Char(':') + e.row.value(QStringLiteral("id")).toString();
        // A move that follows its settlement never goes before it.
        const QString after = e.row.value(QStringLiteral("after")).toString();
        const bool movable = e.operation == kMove || parentTables().contains(e.table);
        const QStringList parents = parentTables().value(e.table);
        qsizetype target = -1;
        for (qsizetype g = groups.size() - 1; g >= 0; --g) {
            const Group& group = groups.at(g);
            if (group.rows.size() < kBatchSize && group.rows.constFirst().joins(e)) {
                target = g;
                break;
            }
            if (!movable || group.ids.contains(rowKey) || (!after.isEmpty() && group.ids.contains(after)) ||
                parents.contains(group.rows.constFirst().table))
                break;
        }
        if (target < 0) {
            groups.append(Group{{e}, {rowKey, e.key}});
            continue;
        }
        groups[target].rows.append(e);
        groups[target].ids.insert(rowKey);
        groups[target].ids.insert(e.key);
    }
    QList<QList<Entry>> out;
    out.reserve(groups.size());
    for (Group& g : groups) out.append(std::move(g.rows));
    return out;
}

QCoro::Task<SyncOutbox::Stop> SyncOutbox::pushCompany(QList<Entry> entries) {
    // In queue order, runs of whole documents and runs of rows queued outside any document.
    qsizetype i = 0;
    while (i < entries.size()) {
        const bool inDocuments = !entries.at(i).document.isEmpty();
        QList<Entry> run;
        for (; i < entries.size() && !entries.at(i).document.isEmpty() == inDocuments; ++i) run.append(entries.at(i));
        if (inDocuments) {
            QList<QList<Entry>> documents;
            QHash<QString, qsizetype> at;
            for (const Entry& e : run) {
                const auto found = at.constFind(e.document);
                if (found != at.constEnd()) {
                    documents[*found].append(e);
                    continue;
                }
                at.insert(e.document, documents.size());
                documents.append({e});
            }
            const Stop stop = co_await pushDocuments(documents);
            if (stop != Stop::None) co_return stop;
            continue;
        }
        for (const QList<Entry>& group : groupsOf(run)) {
            const Stop stop = co_await pushGroup(group);
            if (stop != Stop::None) co_return stop;
        }
    }
    co_return Stop::None;
}

QCoro::Task<SyncOutbox::Stop> SyncOutbox::pushDocuments(QList<QList<Entry>> documents) {
    QList<QList<Entry>> request;
    qsizetype rows = 0;
    for (const QList<Entry>& document : documents) {
        if (!request.isEmpty() && rows + document.size() > kBatchSize) {
            const Stop stop = co_await pushDocumentRequest(request);
            if (stop != Stop::None) co_return stop;
            request.clear();
            rows = 0;
        }
        request.append(document);
        rows += document.size();
    }
    if (request.isEmpty()) co_return Stop::None;
    co_return co_await pushDocumentRequest(request);
}

QCoro::Task<SyncOutbox::Stop> SyncOutbox::pushDocumentRequest(QList<QList<Entry>> documents) {
    // Rows a refused settlement's read-back has refused in this flush are not sent.
    if (!m_refusedWithSettlement.isEmpty()) {
        for (QList<Entry>& d : documents)
            d.removeIf([this](const Entry& e) { return m_refusedWithSettlement.contains(e.seq); });
        documents.removeIf([](const QList<Entry>& d) { return d.isEmpty(); });
        if (documents.isEmpty()) co_return Stop::None;
    }
    QList<QueuedDocument> body;
    body.reserve(documents.size());
    for (const QList<Entry>& d : documents) {
        QueuedDocument document{d.constFirst().document, {}};
        document.operations.reserve(d.size());
        for (const Entry& e : d) document.operations.append({e.key, e.table, e.operation, e.row});
        body.append(std::move(document));
    }
    const PushResult result = co_await sync().pushDocuments(body);
    const Entry& first = documents.constFirst().constFirst();
    if (result.kind == PushResult::Kind::Done) {
        QList<qint64> done;
        for (const QList<Entry>& d : documents)
            if (!result.refused.contains(d.constFirst().document))
                for (const Entry& e : d) done.append(e.seq);
        if (!done.isEmpty()) co_await markDone(done);
        Stop stop = Stop::None;
        for (const QList<Entry>& d : documents) {
            const QString key = d.constFirst().document;
            if (!result.refused.contains(key)) continue;
            if (result.passing.contains(key)) {
                // Not about the document itself: it stays pending, and what its company queued after it waits.
                co_await _markFailed(d.constFirst().key, d.constFirst().seq);
                stop = Stop::Company;
                continue;
            }
            co_await rejectDocument(d, result.refused.value(key));
        }
        co_return stop;
    }
    if (result.kind == PushResult::Kind::Transient) {
        co_await _markFailed(first.key, first.seq);
        co_return result.network ? Stop::Flush : Stop::Company;
    }
    if (documents.size() == 1) {
        co_await rejectDocument(documents.constFirst(), result.error);
        co_return Stop::None;
    }
    // The backend refused the request itself; find out which documents it refuses, one by one.
    for (const QList<Entry>& d : documents) {
        QList<QList<Entry>> single;
        single.append(d);
        const Stop stop = co_await pushDocumentRequest(single);
        if (stop != Stop::None) co_return stop;
    }
    co_return Stop::None;
}

QCoro::Task<> SyncOutbox::rejectDocument(QList<Entry> document, QString reason) {
    qCWarning(lcSyncOutbox).noquote() << QStringLiteral("[SyncOutbox] document %1 (%2 rows) rejected: %3")
                                             .arg(document.constFirst().document)
                                             .arg(document.size())
                                             .arg(reason);
    // Every row first, so the read-back below copies the backend's rows over them.
    QList<qint64> seqs;
    for (const Entry& e : document) seqs.append(e.seq);
    const QVariantList params{nowText(), QStringLiteral("rejected: ") + reason, seqList(seqs)};
    co_await db().execute(kMarkManyRejected, params);
    if (!reason.contains(QLatin1String("already settled"))) co_return;
    // A settlement another device made first: this device reads back what really happened.
    for (const Entry& e : document)
        if (e.operation != kMove && settledLines(e.table)) {
            co_await readBackSettled(e, reason, document);
            break;
        }
}

QCoro::Task<SyncOutbox::Stop> SyncOutbox::pushGroup(QList<Entry> group) {
    if (!m_refusedWithSettlement.isEmpty()) {
        QList<Entry> left;
        for (const Entry& e : group)
            if (!m_refusedWithSettlement.contains(e.seq)) left.append(e);
        if (left.isEmpty()) co_return Stop::None;
        group = left;
    }
    // A settlement's moves go only where the settlement itself went through: one refused (another
    // device settled first) takes its moves with it, so the stock moves once.
    if (group.constFirst().operation == kMove) {
        QList<Entry> kept;
        for (const Entry& e : group) {
            const QString after = e.row.value(QStringLiteral("after")).toString();
            std::optional<Row> refused;
            if (!after.isEmpty()) {
                const QVariantList params{after};
                refused = co_await db().getOptional(kIsRejected, params);
            }
            if (!refused) {
                kept.append(e);
                continue;
            }
            co_await markRejected(e.seq, QStringLiteral("its settlement was refused (") +
                                             refused->value(QStringLiteral("last_error")).toString() +
                                             QLatin1Char(')'));
        }
        if (kept.isEmpty()) co_return Stop::None;
        group = kept;
    }
    const Entry& first = group.constFirst();
    QList<QVariantMap> rows;
    for (const Entry& e : group) {
        if (e.operation != kMove) {
            rows.append(e.row);
            continue;
        }
        // The queue row's id is the move's key on the backend.
        QVariantMap move = e.row;
        move.insert(QStringLiteral("key"), e.key);
        move.insert(QStringLiteral("table"), e.table);
        rows.append(move);
    }
    const PushResult result = co_await sync().push(first.table, first.operation, rows);
    if (result.kind == PushResult::Kind::Done) {
        QList<qint64> seqs;
        for (const Entry& e : group) {
            if (result.refused.contains(e.key)) continue;
            seqs.append(e.seq);
        }
        if (!seqs.isEmpty()) co_await markDone(seqs);
        for (const Entry& e : group)
            if (result.refused.contains(e.key)) co_await rejectAndReadBack(e, result.refused.value(e.key));
        co_return Stop::None;
    }
    if (result.kind == PushResult::Kind::Transient) {
        co_await _markFailed(first.key, first.seq);
        co_return result.network ? Stop::Flush : Stop::Company;
    }
    if (group.size() == 1) {
        co_await rejectAndReadBack(first, result.error);
        co_return Stop::None;
    }
    // The backend refused the request; find out which rows it refuses, one by one.
    for (const Entry& e : group) {
        const QList<Entry> single{e};
        const Stop stop = co_await pushGroup(single);
        if (stop != Stop::None) co_return stop;
    }
    co_return Stop::None;
}

QCoro::Task<> SyncOutbox::markDone(QList<qint64> seqs) {
    const QVariantList params{nowText(), seqList(seqs)};
    co_await db().execute(kMarkDone, params);
}

QCoro::Task<> SyncOutbox::markRejected(qint64 seq, QString reason) {
    qCWarning(lcSyncOutbox).noquote()
        << QString::fromUtf8("[SyncOutbox] row %1 rejected: %2").arg(seq).arg(reason);
    const QVariantList params{nowText(), QString::fromUtf8("rejected: ") + reason, seq};
    co_await db().execute(kMarkRejected, params);
}

// Backend rows read back over the local ones, with the columns both sides have (the backend may carry
// some this device does not keep). Refused queue rows no longer keep a local row as it is.
static QCoro::Task<> cacheReadBack(PowerSyncDb& db, QString table, QJsonArray rows) {
    if (rows.isEmpty()) co_return;
    const QVariantList params{table};
    const Rows local = co_await db.getAll(QStringLiteral("SELECT name FROM pragma_table_info(?)"), params);
    QSet<QString> sent;
    for (const QJsonValue row : rows)
        for (const QString& key : row.toObject().keys()) sent.insert(key);
    CacheTarget target;
    target.table = table;
    for (const Row& column : local) {
        const QString name = column.value(QStringLiteral("name")).toString();
        if (sent.contains(name)) target.columns.append(name);
    }
    target.localTimes = true;
    target.overRejected = true;
    co_await cacheBackendRows(db, std::move(target), std::move(rows));
}

QCoro::Task<> SyncOutbox::rejectAndReadBack(const Entry& e, QString reason) {
    co_await markRejected(e.seq, reason);
    if (e.operation != kMove && settledLines(e.table) && reason.contains(QLatin1String("already settled")))
        co_await readBackSettled(e, reason);
}

QCoro::Task<> SyncOutbox::readBackSettled(Entry settlement, QString reason, QList<Entry> document) {
    const QString id = settlement.row.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) co_return;
    // Its moves were to go only after it: they never will. Refused now, so the rows they touched are
    // read back below without them.
    QHash<QString, QSet<QString>> ids;
    ids[settlement.table].insert(id);
    // The rows its own document moved (refused with it already).
    for (const Entry& e : document)
        if (e.operation == kMove) ids[e.table].insert(e.row.value(QStringLiteral("id")).toString());
    const QVariantList params{settlement.key};
    const Rows moves = co_await db().getAll(
        QStringLiteral("SELECT seq, table_name, json_extract(payload, '$.id') AS id FROM sync_outbox "
                       "WHERE synced_at IS NULL AND rejected_at IS NULL AND operation = 'move' "
                       "AND json_extract(payload, '$.after') = ?"),
        params);
    const QString refusedWith = QStringLiteral("its settlement was refused (rejected: ") + reason + QLatin1Char(')');
    for (const Row& m : moves) {
        const qint64 seq = m.value(QStringLiteral("seq")).toLongLong();
        co_await markRejected(seq, refusedWith);
        m_refusedWithSettlement.insert(seq);
        ids[m.value(QStringLiteral("table_name")).toString()].insert(m.value(QStringLiteral("id")).toString());
    }
    // The settled row, its lines, then every row its moves or lines touch: the lines' products and,
    // for a transfer, their copies (same barcode) at either end.
    const auto lines = settledLines(settlement.table);
    const QString byId = QStringLiteral("id"), products = QStringLiteral("products"), byCode = QStringLiteral("barcode");
    const QVariantList settledId{id};
    try {
        const QJsonArray settled = co_await sync().readWhereIn(settlement.table, byId, settledId);
        co_await cacheReadBack(db(), settlement.table, settled);
        const QJsonArray lineRows = co_await sync().readWhereIn(lines->first, lines->second, settledId);
        // The settlement's own changes to its lines (what was received) go with it.
        QJsonArray lineIds;
        QVariantList barcodes;
        for (const QJsonValue row : lineRows) {
            const QJsonObject line = row.toObject();
            lineIds.append(line.value(QStringLiteral("id")));
            const QString product = line.value(QStringLiteral("product_id")).toString();
            if (!product.isEmpty()) ids[products].insert(product);
            const QString barcode = line.value(QStringLiteral("product_barcode")).toString();
            if (!barcode.isEmpty()) barcodes.append(barcode);
        }
        const QVariantList lineParams{lines->first, QString::fromUtf8(QJsonDocument(lineIds).toJson(QJsonDocument::Compact))};
        const Rows queued = co_await db().getAll(
            QStringLiteral("SELECT seq FROM sync_outbox WHERE synced_at IS NULL AND rejected_at IS NULL "
                           "AND table_name = ? AND json_extract(payload, '$.id') IN (SELECT value FROM json_each(?))"),
            lineParams);
        for (const Row& q : queued) {
            const qint64 seq = q.value(QStringLiteral("seq")).toLongLong();
            co_await markRejected(seq, refusedWith);
            m_refusedWithSettlement.insert(seq);
        }
        co_await cacheReadBack(db(), lines->first, lineRows);
        if (!barcodes.isEmpty() && !settled.isEmpty()) {
            const QJsonObject row = settled.at(0).toObject();
            QSet<QString> ends{row.value(QStringLiteral("from_warehouse_id")).toString(),
                               row.value(QStringLiteral("to_warehouse_id")).toString()};
            ends.remove(QString());  // a sale has no ends: only its lines' own products are read
            QJsonArray copies;
            const QJsonArray sameCode =
                co_await sync().readWhereIn(products, byCode, barcodes);
            for (const QJsonValue p : sameCode)
                if (ends.contains(p.toObject().value(QStringLiteral("warehouse_id")).toString())) copies.append(p);
            co_await cacheReadBack(db(), products, copies);
        }
        for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
            if (it.key() == settlement.table) continue;
            const QVariantList values(it.value().begin(), it.value().end());
            const QJsonArray rows = co_await sync().readWhereIn(it.key(), byId, values);
            co_await cacheReadBack(db(), it.key(), rows);
        }
    } catch (const std::exception& e) {
        // The next list refresh reads them anyway; the refusal itself is recorded already.
        qCWarning(lcSyncOutbox).noquote() << "[SyncOutbox] reading back a refused settlement failed:" << errorText(e);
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
