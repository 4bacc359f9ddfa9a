#pragma once

#include <qcorotask.h>
#include <QString>

namespace velkaro {

class SupabaseClient;

// The backend schema version this build needs (the backend's schema_version() function).
inline constexpr int kRequiredSchemaVersion = 195;

// What the start-up check found out about the backend's schema.
struct SchemaCheck {
    enum class Outcome {
        Current,      // the backend has the version needed, or a newer one
        Outdated,     // an older version, or no version function at all
        Unreachable,  // no answer (offline, a server error): nothing is known, work goes on
    };
    Outcome outcome = Outcome::Unreachable;
    int serverVersion = -1;  // -1 when unknown; 0 when the backend has no version function
    QString message;         // the text for the user when Outdated; empty otherwise
};

// Asks the backend for its schema version and compares it with `required`. Never throws.
QCoro::Task<SchemaCheck> checkBackendSchema(SupabaseClient& client, int required = kRequiredSchemaVersion);

// "Сервер не обновлён: …" for a backend at `serverVersion` (0: no version function).
QString outdatedSchemaMessage(int required, int serverVersion);

}  // namespace velkaro
