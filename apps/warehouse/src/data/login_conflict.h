#pragma once

#include "data/backend/backend_error.h"

#include <exception>

namespace velkaro {

// Whether a failed employee write was refused because another employee (of any company) already has
// the login: logins are unique across companies, and the check before the write sees only the own
// company's.
inline bool isLoginConflict(const std::exception& error) {
    const auto* backend = dynamic_cast<const BackendError*>(&error);
    if (!backend || backend->code() != QLatin1String("23505")) return false;
    return backend->message().contains(QLatin1String("employees_login_unique")) ||
           backend->details().contains(QLatin1String("pin_code"));
}

}  // namespace velkaro
