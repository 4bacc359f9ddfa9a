/*
 * Fills the inherited role form from the loaded roles list when a role id was given, and picks the
 * sheet's wording by whether the role is new or a system one. The id has to be set before
 * attached() runs: a later change only emits the signal and starts no lookup.
 */
#include "screens/settings/role_editor_controller.h"

#include "providers/employee_provider.h"
#include "screens/common/staff_format.h"

namespace velkaro::settings {

RoleEditorController::RoleEditorController(QObject* parent) : RoleFormController(parent) {
    setPinRequired(false);
}

RoleEditorController::~RoleEditorController() = default;

void RoleEditorController::setEditRoleId(const QString& id) {
    if (m_editRoleId == id) return;
    m_editRoleId = id;
    emit changed();
}

void RoleEditorController::attached(vx::ProviderContainer* container) {
    RoleFormController::attached(container);
    if (m_editRoleId.isEmpty()) return;
    // The list that opened the sheet has loaded the role; a sheet opened on its own waits for it once.
    m_roles = container->listen(
        rolesListProvider,
        [this](const vx::AsyncValue<QList<Role>>& roles) {
            // m_found latches on the first match, so a later emission of the list does not
            // overwrite edits in the form. A list without the id leaves it unset, and the next
            // emission is searched again.
            if (m_found || !roles.hasValue()) return;
            for (const Role& role : roles.value())
                if (role.id() == m_editRoleId) {
                    m_found = true;
                    setRole(role);
                    return;
                }
        },
        true);
}

QString RoleEditorController::title() const {
    if (isSystem()) return name();
    return isNew() ? QStringLiteral("Создать новую роль") : QStringLiteral("Редактировать роль");
}

QString RoleEditorController::saveText() const {
    return isNew() ? QStringLiteral("Создать роль") : QStringLiteral("Сохранить изменения");
}

QStringList RoleEditorController::permissionChips() const {
    QStringList chips;
    for (const QString& key : permissions()) chips << staff::permissionLabel(key);
    return chips;
}

}  // namespace velkaro::settings
