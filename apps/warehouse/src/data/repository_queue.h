#pragma once

#include <stdexcept>

namespace velkaro {

class PowerSyncDb;
class SyncOutbox;

// A repository's local writes that must reach the backend are queued in the same transaction, so a
// repository over the local database is never built without the write queue: the wiring fault shows
// at construction, not as writes that never leave the machine. Without a database (a scope over the
// backend only) there is nothing to queue.
inline SyncOutbox* requireQueue(PowerSyncDb* db, SyncOutbox* outbox) {
    if (db && !outbox) throw std::invalid_argument("a repository over the local database needs the write queue");
    return outbox;
}

}  // namespace velkaro
