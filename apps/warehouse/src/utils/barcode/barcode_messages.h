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

// The window's snack bars; information reads the in-app notifications switch through the container.
class SnackBarBarcodeMessages : public BarcodeMessages {
public:
    explicit SnackBarBarcodeMessages(vx::ProviderContainer& container) : m_container(container) {}
    void showInfoSnackBar(const QString& message, int durationMs = 2000) override;
    void showErrorSnackBar(const QString& message) override;

private:
    vx::ProviderContainer& m_container;
};

inline const vx::Provider<std::shared_ptr<BarcodeMessages>> barcodeMessagesProvider{
    "barcodeMessages", [](vx::Ref& ref) -> std::shared_ptr<BarcodeMessages> {
        return std::make_shared<SnackBarBarcodeMessages>(ref.container());
    }};

}  // namespace velkaro::barcode
