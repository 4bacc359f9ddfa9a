#pragma once

// The protected store for the current user: the stored session and the saved sign-in credentials.
// Values are read into memory once at start (the session is restored synchronously), changes are
// applied in memory at once and written to the platform's keyring in the order they were made.
//
// Where no keyring is available (no Secret Service on the session bus) nothing is persisted: the
// values live for this run only and the user signs in again at the next start. A keyring that refuses
// a write (the user declined to create one, or it has no default collection) is asked once per run:
// after that the store keeps its values in memory, as without a keyring. Values are never logged.

#include "common/wait_list.h"
#include "state/provider.h"

#include <qcorotask.h>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcSecureStore)

class SecureStore {
public:
    virtual ~SecureStore() = default;

    std::optional<QString> read(const QString& key) const;
    void write(const QString& key, const QString& value);
    void remove(const QString& key);

    // Whether values outlive this run.
    virtual bool isPersistent() const = 0;
    // Completes once every change made so far has reached the keyring (at once without one).
    virtual QCoro::Task<> flush() = 0;

protected:
    virtual void persist(const QString& key, const std::optional<QString>& value) = 0;
    QHash<QString, QString> m_values;
};

// Keeps values for this run only: the fallback without a keyring, and the store of unit tests.
class MemorySecureStore : public SecureStore {
public:
    bool isPersistent() const override { return false; }
    QCoro::Task<> flush() override { co_return; }

protected:
    void persist(const QString&, const std::optional<QString>&) override {}
};

// The keyring of the desktop session (Secret Service through QtKeychain).
class KeychainSecureStore : public QObject, public SecureStore {
    Q_OBJECT
public:
    // Reads the given keys from the keyring under `service`. Gives a MemorySecureStore (logged, no
    // values) when the keyring cannot be reached.
    static QCoro::Task<std::unique_ptr<SecureStore>> open(QString service, QStringList keys);
    ~KeychainSecureStore() override;

    // True until the keyring refuses a change; from then on this run keeps values in memory only.
    bool isPersistent() const override { return !m_refused; }
    QCoro::Task<> flush() override;
    // How many changes were handed to the keyring this run (each may ask the user).
    int keyringRequests() const { return m_requests; }

signals:
    void idle();

protected:
    void persist(const QString& key, const std::optional<QString>& value) override;

private:
    explicit KeychainSecureStore(QString service);
    void startNext();

    struct Change {
        QString key;
        std::optional<QString> value;
    };
    QString m_service;
    std::deque<Change> m_pending;
    bool m_running = false;
    bool m_refused = false;
    int m_requests = 0;
    WaitList m_idleWaits{this};  // flushes waiting for the last change to be written
};

// Every key the application keeps in the protected store.
QStringList secureStoreKeys();

// The store of this run. Start-up opens it (KeychainSecureStore::open) before the session is built and
// puts it into the root scope; reading it anywhere else is a wiring fault.
inline const vx::Provider<SecureStore*> secureStoreProvider{
    "secureStore", [](vx::Ref&) -> SecureStore* {
        throw std::logic_error("the protected store is opened at start-up and given to the root scope");
    }};

}  // namespace velkaro
