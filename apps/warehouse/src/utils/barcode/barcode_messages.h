#pragma once

// How the wedge tells the user what happened to a code: the floating snack-bar messages.

#include "state/provider.h"

#include <QString>

#include <memory>

namespace velkaro::barcode {

class BarcodeMessages {
public:
    virtual ~BarcodeMessages() = default;
    // Information, silent while in-app notifications are off.
    virtual void showInfoSnackBar(const QString& message, int durationMs = 2000) = 0;
    // Errors always show, for 3 s.
    virtual void showErrorSnackBar(const QString& message) = 0;
};

// Until the window's snack bars are wired in, messages only reach the log.
class LoggedBarcodeMessages : public BarcodeMessages {
public:
    void showInfoSnackBar(const QString& message, int durationMs = 2000) override;
    void showErrorSnackBar(const QString& message) override;
};

inline const vx::Provider<std::shared_ptr<BarcodeMessages>> barcodeMessagesProvider{
    "barcodeMessages",
    [](vx::Ref&) -> std::shared_ptr<BarcodeMessages> { return std::make_shared<LoggedBarcodeMessages>(); }};

}  // namespace velkaro::barcode
