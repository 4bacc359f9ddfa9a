#pragma once

// The role form, shared by the staff dialog and the settings' role editor: name, PIN and page
// permissions. An existing PIN is never shown (the backend keeps only its hash): the form says whether
// one is set, an empty PIN field keeps it, and removing it is an explicit choice; a PIN typed or
// generated here is shown only until the form closes and is stored hashed. Only keys the session holds
// can be granted. A refused write keeps the form open with the backend's reason.

#include "app/screen_controller.h"
#include "models/role.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::staff {

class RoleFormController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the staff dialog")
    Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
    Q_PROPERTY(bool isSystem READ isSystem NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
    Q_PROPERTY(QString pinStatus READ pinStatus NOTIFY changed)
    // An existing role with a stored PIN that is not yet marked for removal.
    Q_PROPERTY(bool canRemovePin READ canRemovePin NOTIFY changed)
    Q_PROPERTY(bool pinRemoval READ pinRemoval NOTIFY changed)
    Q_PROPERTY(QVariantList permissionRows READ permissionRows NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    enum PinState { PinUnknown, PinChecking, PinSet, PinNotSet };

    RoleFormController(vx::ProviderContainer* container, std::optional<Role> role, QObject* parent = nullptr);
    ~RoleFormController() override;

    bool isNew() const { return !m_role; }
    bool isSystem() const { return m_role && m_role->isSystem(); }
    bool canDelete() const { return m_role && !m_role->isSystem(); }
    virtual QString title() const {
        return isNew() ? QStringLiteral("Новая роль") : QStringLiteral("Редактировать");
    }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString pin() const { return m_pin; }
    void setPin(const QString& pin);
    // What the form says of the stored PIN of an existing role; empty for a new one.
    QString pinStatus() const;
    PinState pinState() const { return m_pinState; }
    bool canRemovePin() const { return m_role && m_pinState == PinSet && !m_removePin; }
    bool pinRemoval() const { return m_removePin; }
    // One row per permission key of the table: key, label, icon, checked.
    QVariantList permissionRows() const;
    const QStringList& permissions() const { return m_permissions; }
    bool busy() const { return m_busy; }
    const QString& roleId() const { return m_id; }

    Q_INVOKABLE void generatePin();
    // "Убрать PIN-код": the save removes the stored PIN (typing a new one cancels this).
    Q_INVOKABLE void removePin();
    // Ticking appends the key; unticking removes it.
    Q_INVOKABLE void setPermission(const QString& key, bool checked);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void save();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void dismiss();

signals:
    void changed();
    void finished();

protected:
    // For a form its view makes: the role comes later through setRole, the container on completion.
    explicit RoleFormController(QObject* parent);
    void setRole(std::optional<Role> role);
    // The staff dialog asks every new role for a PIN; the role editor leaves it optional.
    void setPinRequired(bool required) { m_pinRequired = required; }
    void attached(vx::ProviderContainer* container) override;

private:
    void watchPin(vx::ProviderContainer* container);
    void setBusy(bool busy);

    std::optional<Role> m_role;
    QString m_id;
    std::vector<vx::Subscription> m_subscriptions;
    QString m_name, m_pin;
    QStringList m_permissions;
    PinState m_pinState = PinUnknown;
    bool m_pinRequired = true;
    bool m_removePin = false;
    bool m_busy = false;
    bool m_open = true;
};

}  // namespace velkaro::staff
