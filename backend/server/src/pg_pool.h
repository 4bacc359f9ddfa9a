#pragma once

#include "pg.h"

#include <QMutex>
#include <QWaitCondition>
#include <memory>
#include <vector>

namespace velkaro::backend {

// A fixed number of database connections shared by the request workers. A request holds one for its
// whole transaction and gives it back when done; when all are taken, the next request waits for one.
class PgPool {
public:
    PgPool(QByteArray conninfo, int size);
    PgPool(const PgPool&) = delete;
    PgPool& operator=(const PgPool&) = delete;

    int size() const { return int(m_connections.size()); }

    class Lease {
    public:
        Lease(PgPool* pool, PgConnection* connection) : m_pool(pool), m_connection(connection) {}
        Lease(Lease&& other) noexcept : m_pool(other.m_pool), m_connection(other.m_connection) {
            other.m_connection = nullptr;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (m_connection) m_pool->release(m_connection);
        }
        PgConnection& operator*() const { return *m_connection; }
        PgConnection* operator->() const { return m_connection; }

    private:
        PgPool* m_pool;
        PgConnection* m_connection;
    };

    Lease acquire();

private:
    void release(PgConnection* connection);

    std::vector<std::unique_ptr<PgConnection>> m_connections;
    std::vector<PgConnection*> m_free;
    QMutex m_mutex;
    QWaitCondition m_available;
};

}  // namespace velkaro::backend
