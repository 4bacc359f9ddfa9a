#pragma once
// A repository test's local database on a real SQLite file, with its write queue. The backend is an
// address nobody listens on, so queued rows stay pending.
//
//   class TestX : public QObject, protected test::LocalQueue { std::unique_ptr<XRepository> m_repo; ...
//   void init() { openQueue(); m_repo = std::make_unique<XRepository>(m_db.get(), m_outbox.get()); }
//   void cleanup() { m_repo.reset(); closeQueue(); }

#include "data/backend/supabase.h"
#include "data/local_schema.h"
#include "data/power_sync_db.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace velkaro::test {

// The write queue over a test's own database, pushing to an address nobody listens on, so queued rows
// stay pending. Declare it after the database, so it goes first.
//
//   test::QueueOver queue{db.get()};
//   std::make_shared<ArrivalRepository>(db.get(), queue.get())
struct QueueOver {
    SupabaseClient client{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("pk")};
    SupabaseSync sync{&client};
    std::unique_ptr<SyncOutbox> outbox;

    explicit QueueOver(PowerSyncDb* db) {
        runTask(db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        runTask(db->execute(QString::fromLatin1(kSyncOutboxIndexDdl)));
        outbox = std::make_unique<SyncOutbox>(db, &sync);
    }
    // Lets the queue's background push end before the queue and its database go.
    ~QueueOver() {
        QCoreApplication::processEvents();
        if (!QTest::qWaitFor([this] { return !outbox->isFlushing(); }))
            qWarning("the test queue was still pushing when it was closed");
    }
    QueueOver(const QueueOver&) = delete;
    QueueOver& operator=(const QueueOver&) = delete;

    SyncOutbox* get() const { return outbox.get(); }
};

struct LocalQueue {
    QTemporaryDir m_dir;
    std::unique_ptr<PowerSyncDb> m_db;
    SupabaseClient m_client{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("pk")};
    SupabaseSync m_sync{&m_client};
    std::unique_ptr<SyncOutbox> m_outbox;

    // A fresh database file with the queue's table, and its queue.
    void openQueue() {
        QFile::remove(m_dir.filePath(QStringLiteral("velkaro.db")));
        m_db = runTask(PowerSyncDb::open(m_dir.filePath(QStringLiteral("velkaro.db"))));
        runTask(m_db->execute(QString::fromLatin1(kSyncOutboxDdl)));
        m_outbox = std::make_unique<SyncOutbox>(m_db.get(), &m_sync);
    }
    // Lets the queue's background push end before the queue and its database go.
    void closeQueue() {
        QCoreApplication::processEvents();
        QTRY_VERIFY(!m_outbox->isFlushing());
        m_outbox.reset();
        m_db.reset();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { runTask(m_db->execute(sql, params)); }
    Rows rows(const QString& sql, const QVariantList& params = {}) {
        return runTask(m_db->getAll(sql, params));
    }
    // The first value of the first row; null without a row.
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        const Rows r = rows(sql, params);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
};

// A queued row's payload.
inline QVariantMap payloadOf(const QVariantMap& queued) {
    return QJsonDocument::fromJson(queued.value(QStringLiteral("payload")).toString().toUtf8())
        .object()
        .toVariantMap();
}

}  // namespace velkaro::test
