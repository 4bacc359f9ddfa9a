#pragma once

// Who may hand out access in the staff dialog. The owner and an employee without a role have full
// access; any other employee holds only his role's permissions and may not grant more: neither full
// access ("Владелец (полный доступ)") nor a role with a permission he lacks, nor change such a role.
// The backend refuses the same writes; this check only spares the round trip and says why.

#include "models/role.h"
#include "state/provider.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velkaro {
struct AuthState;
}

namespace velkaro::staff {

struct StaffRights {
    bool fullAccess = false;
    QStringList permissions;  // the role's keys when not full access
    // The dialog opens for full access and for a role holding "employees".
    bool canManageStaff() const { return fullAccess || permissions.contains(QStringLiteral("employees")); }
    // Whether these keys are all held (always, with full access).
    bool holdsAll(const QStringList& keys) const;
    // Granting a role (none: full access) to an employee.
    bool mayGrantRole(const std::optional<Role>& role) const;
};

StaffRights rightsOf(const AuthState& state);

// The rights of the session, from authProvider; tests set their own.
extern const vx::Provider<StaffRights> staffRightsProvider;

inline const QString kNeedsFullAccess = QStringLiteral("Недостаточно прав: нужен полный доступ");

}  // namespace velkaro::staff
