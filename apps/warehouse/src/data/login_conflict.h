#pragma once

#include "data/backend/backend_error.h"

#include <exception>

namespace velkaro {

// Whether a failed employee write was refused because another employee of the same company already
// has the login (one saved between the check and the write). Another company's login is refused like
// any refused save, so that the answer tells nothing about other companies: it is not a conflict here.
inline bool isLoginConflict(const std::exception& error) {
    const auto* backend = dynamic_cast<const BackendError*>(&error);
    if (!backend || backend->code() != QLatin1String("23505")) return false;
    return backend->message().contains(QLatin1String("employees_login_unique")) ||
           backend->details().contains(QLatin1String("pin_code"));
}

}  // namespace velkaro
