#pragma once

// The edit sheet of one payment method (or a new one): name, active flag and QR picture. A picked
// picture is re-encoded at once and uploaded only by a save; "Удалить фото" drops the picked file and
// the stored URL alike.

#include "app/screen_controller.h"
#include "models/payment_method.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace velkaro::settings {

class PaymentMethodEditorController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // The method to edit, set by the view before the sheet completes; empty: a new method.
    Q_PROPERTY(QString methodId READ methodId WRITE setMethodId NOTIFY changed)
    Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    // What the picture box shows: the picked file, else the stored picture; empty: the upload hint.
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY changed)
    Q_PROPERTY(bool pickedShown READ pickedShown NOTIFY changed)
    Q_PROPERTY(bool canRemovePhoto READ canRemovePhoto NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit PaymentMethodEditorController(QObject* parent = nullptr);
    ~PaymentMethodEditorController() override;

    QString methodId() const { return m_methodId; }
    void setMethodId(const QString& id);
    bool isNew() const { return !m_method; }
    QString title() const;
    QString name() const { return m_name; }
    void setName(const QString& name);
    bool active() const { return m_active; }
    void setActive(bool active);
    QUrl imageSource() const;
    bool pickedShown() const { return m_picked.has_value(); }
    bool canRemovePhoto() const { return m_picked || m_storedUrl; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& storedUrl() const { return m_storedUrl; }

    // _pickImage: the gallery's file (an empty URL: nothing chosen) or its error.
    Q_INVOKABLE void galleryPicked(const QUrl& file);
    Q_INVOKABLE void galleryFailed(const QString& error);
    Q_INVOKABLE void removePhoto();
    Q_INVOKABLE void save();
    // The dialog's "УДАЛИТЬ": the method is deleted and the sheet closes.
    Q_INVOKABLE void confirmDelete();
    // The question of the delete dialog.
    Q_INVOKABLE QString deleteQuestion() const;

signals:
    void changed();
    void finished();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void takeMethod(const PaymentMethod& method);
    void write(std::optional<QString> qrUrl);
    void saveFailed(const QString& error);
    void setBusy(bool busy);

    std::vector<vx::Subscription> m_subscriptions;
    QString m_methodId;
    std::optional<PaymentMethod> m_method;
    QString m_name;
    bool m_active = true;
    std::optional<QString> m_storedUrl;
    std::optional<QString> m_picked;  // a re-encoded local file, not yet uploaded
    bool m_busy = false;
};

}  // namespace velkaro::settings
