/*
 * Turns the session into the rights to hand out access, either full access or the role's keys, and
 * checks requested keys against them.
 */
#include "providers/staff_rights_provider.h"

#include "providers/auth_provider.h"

namespace velkaro::staff {

bool StaffRights::holdsAll(const QStringList& keys) const {
    if (fullAccess) return true;
    for (const QString& key : keys)
        if (!permissions.contains(key)) return false;
    return true;
}

bool StaffRights::mayGrantRole(const std::optional<Role>& role) const {
    if (fullAccess) return true;
    // With keys a and b, a role of a passes, a role of a and c does not, and no role is refused.
    return role && holdsAll(role->permissions());
}

StaffRights rightsOf(const AuthState& state) {
    StaffRights rights;
    if (!state.currentCompany || !state.currentEmployee) return rights;
    // The owner's stand-in employee has no role either.
    if (!state.currentEmployee->roleId()) {
        rights.fullAccess = true;
        return rights;
    }
    // A role id without its loaded role leaves the keys empty.
    if (state.currentRole) rights.permissions = state.currentRole->permissions();
    return rights;
}

const vx::Provider<StaffRights> staffRightsProvider{
    "staffRights", [](vx::Ref& ref) { return rightsOf(ref.watch(authProvider)); }};

}  // namespace velkaro::staff
