#pragma once

#include "models/company.h"
#include "providers/auth_provider.h"
#include "state/provider.h"

#include <optional>

namespace velkaro {

inline std::optional<QString> companyIdOf(const std::optional<Company>& company) {
    return company ? std::optional<QString>(company->id()) : std::nullopt;
}

// The signed-in company's id for a provider that is rebuilt when that id changes and on no other change
// of the session (a warehouse switch or a renewed session keep it).
inline std::optional<QString> companyIdRebuildingOnChange(vx::Ref& ref) {
    const std::optional<QString> id = companyIdOf(ref.read(currentCompanyProvider));
    vx::Ref* self = &ref;
    ref.listen(currentCompanyProvider, [self, id](const std::optional<Company>& next) {
        if (companyIdOf(next) != id) self->invalidateSelf();
    });
    return id;
}

}  // namespace velkaro
