#pragma once

// What the employee forms (the staff dialog's and the employee editor) handle alike: the role
// choice, the rows of the warehouse choice and copying the login.

#include "models/role.h"
#include "models/warehouse.h"
#include "state/provider.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velkaro::staff {

// The role chosen among the loaded roles; none: full access.
class RoleChoice {
public:
    const std::optional<QString>& roleId() const { return m_roleId; }
    void setRoleId(std::optional<QString> id) { m_roleId = std::move(id); }
    void setRoles(QList<Role> roles) { m_roles = std::move(roles); }

    // `ownerLabel` (no role), then the loaded roles' names.
    QStringList options(const QString& ownerLabel) const;
    // The chosen entry; -1 while the chosen role is not among the loaded roles.
    int index() const;
    // False (nothing changed) for an entry that is not there.
    bool select(int index);
    // The chosen role as loaded; none for full access or a role not loaded.
    std::optional<Role> chosen() const;

private:
    std::optional<QString> m_roleId;
    QList<Role> m_roles;
};

// {id, name, checked} a warehouse, checked when `ticked` has it.
QVariantList warehouseRows(const QList<Warehouse>& warehouses, const QStringList& ticked);
// Ticks or unticks one warehouse.
void tickWarehouse(QStringList& ticked, const QString& id, bool checked);

// Puts the login on the clipboard and says `message` briefly (silent while in-app notifications
// are off).
void copyLoginText(vx::ProviderContainer* container, const QString& login, const QString& message);

}  // namespace velkaro::staff
