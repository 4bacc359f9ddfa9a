#pragma once

// The list of the company's own payment methods: one tile each with its QR badge and its switch.
// Adding and editing go to the edit sheet, which the settings screen opens after this one closes.

#include "app/screen_controller.h"
#include "models/payment_method.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <vector>

namespace velkaro::settings {

class PaymentMethodsSheetController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // "Ошибка: " and the error when the list cannot be loaded; else empty.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // One map a method (_buildMethodTile): id, name, active, hasQr.
    Q_PROPERTY(QVariantList methods READ methods NOTIFY changed)
public:
    explicit PaymentMethodsSheetController(QObject* parent = nullptr);
    ~PaymentMethodsSheetController() override;

    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    QVariantList methods() const;

    // The switch of a tile; the list follows once the write is done.
    Q_INVOKABLE void toggleStatus(const QString& methodId, bool isActive);

signals:
    void changed();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    std::vector<vx::Subscription> m_subscriptions;
    QList<PaymentMethod> m_methods;
    QString m_error;
    bool m_loading = true;
};

}  // namespace velkaro::settings
