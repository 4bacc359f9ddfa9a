#pragma once

// The application's error hooks. Errors that look like network failures are logged as suppressed
// and never surface; every other uncaught error is logged.
//
// - Qt's message handler: warnings and errors reported by Qt itself (not by our own categories).
// - guarded(fn): wraps a slot or callback body; what escapes it is a platform error.
// - spawn(task): starts a coroutine nobody awaits; what escapes it reaches the zone handler.
// - std::set_terminate: an exception that escapes everything is logged before the process ends.

#include <qcorotask.h>
#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <functional>

namespace velkaro {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

// True when the lower-cased text contains one of the network keywords.
bool _isNetworkErrorString(const QString& text);
// The exception's type name and message tested together, so a timeout's type name counts.
bool _isNetworkError(const std::exception_ptr& error);

// The message of an exception as it is logged and shown ("unknown error" for non-standard ones).
QString errorMessage(const std::exception_ptr& error);
// The exception's type name followed by its message.
QString errorDescription(const std::exception_ptr& error);

// The calling thread's stack, one frame per line.
QString captureStackTrace();

// Installs Qt's message handler and the terminate handler; further calls do nothing.
void installErrorHooks();

// The framework hook for one report: message and stack text are tested together.
void reportFrameworkError(QtMsgType type, const QMessageLogContext& context, const QString& message,
                          const QString& stack = {});
// The platform hook: logs "Network error suppressed" or "Platform error".
void reportPlatformError(const std::exception_ptr& error);
// The zone handler: logs "Network error suppressed" or "UNHANDLED" with the stack.
void reportZoneError(const std::exception_ptr& error, const QString& stack);

// Runs a slot or callback body; an exception never escapes into Qt's event loop.
template <class F>
void guarded(F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
    } catch (...) {
        reportPlatformError(std::current_exception());
    }
}

// Starts a coroutine that nobody awaits; its failure is reported to the zone handler.
void spawn(QCoro::Task<> task);

}  // namespace velkaro
