#include "pg_pool.h"

namespace velkaro::backend {

PgPool::PgPool(QByteArray conninfo, int size) {
    // Connections open on first use and reopen by themselves after a loss (PgConnection::exec).
    for (int i = 0; i < std::max(1, size); ++i) {
        m_connections.push_back(std::make_unique<PgConnection>(conninfo));
        m_free.push_back(m_connections.back().get());
    }
}

PgPool::Lease PgPool::acquire() {
    QMutexLocker lock(&m_mutex);
    while (m_free.empty()) m_available.wait(&m_mutex);
    PgConnection* c = m_free.back();
    m_free.pop_back();
    return Lease(this, c);
}

void PgPool::release(PgConnection* connection) {
    QMutexLocker lock(&m_mutex);
    m_free.push_back(connection);
    m_available.wakeOne();
}

}  // namespace velkaro::backend
