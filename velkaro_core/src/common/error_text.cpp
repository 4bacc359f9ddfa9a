/*
 * Turns an exception, caught or stored, into text.
 */
#include "common/error_text.h"

namespace velkaro {

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

QString errorText(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered first.
    if (!error) return QStringLiteral("unknown error");
    try {
        // Rethrowing is how the stored object's type is found.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace velkaro
