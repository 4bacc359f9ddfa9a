#pragma once

// The push-message and crash-report kit. No such kit exists for this desktop platform, so
// initialising it fails, as it does wherever no crash-report plug-in is registered; the caller then
// leaves push set-up out.

#include <QString>

namespace velkaro {

// The kit's project options; read from the [push] section of the configuration file.
struct PushKitOptions {
    QString apiKey, appId, senderId, projectId, authDomain, storageBucket, measurementId;
    static PushKitOptions load();
};

class PushKit {
public:
    // Throws std::runtime_error: there is no plug-in to initialise on this platform.
    static void initializeApp(const PushKitOptions& options);
    // Switches crash collection; only meaningful after initializeApp succeeded.
    static void setCrashCollectionEnabled(bool enabled);
};

}  // namespace velkaro
