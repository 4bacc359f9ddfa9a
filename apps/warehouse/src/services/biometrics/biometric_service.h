#pragma once

// The operating system's user verification behind the biometric re-login. On Windows this is the
// system prompt; elsewhere a stand-in that reports the device cannot verify the user, so the login
// screen hides its biometric part.

#include "state/provider.h"

#include <qcorotask.h>
#include <QString>

#include <memory>
#include <stdexcept>

namespace velkaro {

struct BiometricOptions {
    bool useErrorDialogs = true;  // the system shows its own error dialogs
    bool stickyAuth = true;       // the prompt stays up when the window loses focus
    bool sensitiveTransaction = true;
    bool biometricOnly = false;  // the device PIN or password also passes
};

class BiometricService {
public:
    virtual ~BiometricService() = default;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    // true: verified; false: not verified or cancelled; throws when the prompt fails.
    virtual QCoro::Task<bool> authenticate(QString reason, BiometricOptions options) = 0;
};

class UnavailableBiometricService : public BiometricService {
public:
    QCoro::Task<bool> canCheckBiometrics() override { co_return false; }
    QCoro::Task<bool> isDeviceSupported() override { co_return false; }
    QCoro::Task<bool> authenticate(QString, BiometricOptions) override {
        throw std::runtime_error("user verification is not available on this device");
        co_return false;
    }
};

inline const vx::Provider<std::shared_ptr<BiometricService>> biometricServiceProvider{
    "biometricService", [](vx::Ref&) -> std::shared_ptr<BiometricService> {
        return std::make_shared<UnavailableBiometricService>();
    }};

}  // namespace velkaro
