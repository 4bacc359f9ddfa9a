#pragma once

#include <QString>

#include <exception>

namespace velkaro {

// The text of a failure, as it is logged or shown after "Ошибка: ". A backend error's text already
// carries its status, code and details, and never a key, token or URL.
QString errorText(const std::exception& e);
// "unknown error" for no exception or one that is not a std::exception.
QString errorText(const std::exception_ptr& error);

}  // namespace velkaro
