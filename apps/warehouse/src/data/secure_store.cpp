#include "data/secure_store.h"

#include <qcorofuture.h>
#include <qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <QLibrary>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace velkaro {

Q_LOGGING_CATEGORY(lcSecureStore, "velkaro.securestore")

namespace {

// A keyring that does not answer at all (a stuck session bus) counts as none.
constexpr auto kReadTimeout = 8s;

struct ReadResult {
    QKeychain::Error error = QKeychain::OtherError;
    QString value;
    bool answered = false;
};

QCoro::Task<ReadResult> readKey(const QString& service, const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    QPointer<QKeychain::ReadPasswordJob> guard(job);
    // Started from the event loop, so its answer cannot arrive before we wait for it.
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, kReadTimeout);
    ReadResult r;
    if (guard && done) {
        r.answered = true;
        r.error = job->error();
        if (r.error == QKeychain::NoError)
            r.value = job->textData();
        else if (r.error != QKeychain::EntryNotFound)
            qCWarning(lcSecureStore) << "keyring read failed:" << job->errorString();
    }
    if (guard) job->deleteLater();
    co_return r;
}

// The keychain library loads the desktop keyring's client (libsecret, which brings GLib's GIO) on
// the thread that starts its first job. Read from disk on the UI thread, it holds that thread, and
// with it the QML engine's loader, which sets each imported module up on that thread. Loaded on a
// worker first, the job finds it in memory.
QCoro::Task<> loadKeyringClient() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    co_await QtConcurrent::run([] { QLibrary(QStringLiteral("secret-1"), 0).load(); });
#endif
    co_return;
}

}  // namespace

std::optional<QString> SecureStore::read(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) return std::nullopt;
    return *it;
}

void SecureStore::write(const QString& key, const QString& value) {
    m_values.insert(key, value);
    persist(key, value);
}

void SecureStore::remove(const QString& key) {
    m_values.remove(key);
    persist(key, std::nullopt);
}

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

KeychainSecureStore::~KeychainSecureStore() = default;

QCoro::Task<std::unique_ptr<SecureStore>> KeychainSecureStore::open(QString service, QStringList keys) {
    std::unique_ptr<KeychainSecureStore> store(new KeychainSecureStore(service));
    co_await loadKeyringClient();
    for (const QString& key : keys) {
        const ReadResult r = co_await readKey(service, key);
        if (r.answered && r.error == QKeychain::NoError) {
            store->m_values.insert(key, r.value);
        } else if (!r.answered || r.error != QKeychain::EntryNotFound) {
            qCWarning(lcSecureStore) << "no protected store available; secrets are kept for this run only";
            co_return std::make_unique<MemorySecureStore>();
        }
    }
    co_return std::unique_ptr<SecureStore>(std::move(store));
}

void KeychainSecureStore::persist(const QString& key, const std::optional<QString>& value) {
    if (m_refused) return;
    m_pending.push_back(Change{key, value});
    if (!m_running) startNext();
}

void KeychainSecureStore::startNext() {
    if (m_pending.empty() || m_refused) {
        m_pending.clear();
        m_running = false;
        m_idleWaits.release();
        emit idle();
        return;
    }
    m_running = true;
    const Change change = m_pending.front();
    m_pending.pop_front();
    QKeychain::Job* job = nullptr;
    if (change.value) {
        auto* write = new QKeychain::WritePasswordJob(m_service, this);
        write->setTextData(*change.value);
        job = write;
    } else {
        job = new QKeychain::DeletePasswordJob(m_service, this);
    }
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(change.key);
    ++m_requests;
    connect(job, &QKeychain::Job::finished, this, [this, removing = !change.value](QKeychain::Job* j) {
        if (j->error() != QKeychain::NoError && !(removing && j->error() == QKeychain::EntryNotFound)) {
            // Every further change would ask the user again (create a keyring, unlock it): once is
            // enough, the rest of the run keeps secrets in memory.
            qCWarning(lcSecureStore) << "keyring write failed:" << j->errorString()
                                     << "- secrets are kept for this run only";
            m_refused = true;
        }
        // The next job starts from the event loop, after this one has cleaned up.
        QTimer::singleShot(0, this, &KeychainSecureStore::startNext);
    });
    job->start();
}

QCoro::Task<> KeychainSecureStore::flush() {
    if (!m_running && m_pending.empty()) co_return;
    co_await m_idleWaits.next();
}

QStringList secureStoreKeys() {
    return {QStringLiteral("velkaro_cached_session"),  QStringLiteral("velkaro_bio_mode"),
            QStringLiteral("velkaro_bio_login"),       QStringLiteral("velkaro_bio_pin"),
            QStringLiteral("velkaro_bio_owner_login"), QStringLiteral("velkaro_bio_owner_password")};
}

}  // namespace velkaro
