#pragma once

// The settings' role editor: the staff role form for a role given by id (empty: a new role), with the
// read-only view of a system role and the texts of the sheet. Its PIN is optional.

#include "screens/common/role_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace velkaro::settings {

class RoleEditorController : public velkaro::staff::RoleFormController {
    Q_OBJECT
    QML_ELEMENT
    // Set by the view before the sheet completes; the role is taken from the loaded roles list.
    Q_PROPERTY(QString editRoleId READ editRoleId WRITE setEditRoleId NOTIFY changed)
    Q_PROPERTY(QString saveText READ saveText NOTIFY changed)
    // _buildSystemRoleView: one chip label per key of the role, in its order (an unknown key as itself).
    Q_PROPERTY(QStringList permissionChips READ permissionChips NOTIFY changed)
public:
    explicit RoleEditorController(QObject* parent = nullptr);
    ~RoleEditorController() override;

    QString editRoleId() const { return m_editRoleId; }
    void setEditRoleId(const QString& id);
    QString title() const override;
    QString saveText() const;
    QStringList permissionChips() const;

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    QString m_editRoleId;
    vx::Subscription m_roles;
    bool m_found = false;
};

}  // namespace velkaro::settings
