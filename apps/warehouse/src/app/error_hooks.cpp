/*
 * Funnels failures into the log: Qt's own messages, exceptions that reach std::terminate, and
 * exceptions that leave a detached coroutine. installErrorHooks stores the handlers it replaces,
 * and the new ones pass on to them, so the earlier output and termination behaviour stay in place.
 * Text that matches a network keyword is logged as suppressed instead of as an error. Reports
 * written here come back through the installed Qt handler, where their velkaro category sends them
 * straight on.
 */
#include "app/error_hooks.h"

#include "common/detached_task.h"
#include "common/error_text.h"

#include <QStringList>

#include <array>
#include <cstdlib>
#include <typeinfo>

#if __has_include(<execinfo.h>) && __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <execinfo.h>
#define VELKARO_HAVE_BACKTRACE 1
#endif

namespace velkaro {

Q_LOGGING_CATEGORY(lcApp, "velkaro.app")

namespace {

// Compared with lowercased text, so an entry containing a capital letter would never match.
constexpr std::array<const char*, 9> kNetworkKeywords = {"connection", "socket",   "websocket",
                                                         "timeout",    "os error", "errno",
                                                         "handshake",  "network",  "clientexception"};

QtMessageHandler g_previousHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;
bool g_installed = false;

QString demangle(const char* name) {
#ifdef VELKARO_HAVE_BACKTRACE
    int status = 0;
    // The result is allocated with malloc, hence the free below; a name that cannot be demangled
    // is returned unchanged.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && readable) {
        QString text = QString::fromUtf8(readable);
        std::free(readable);
        return text;
    }
#endif
    return QString::fromUtf8(name);
}

QString exceptionTypeName(const std::exception_ptr& error) {
#ifdef VELKARO_HAVE_BACKTRACE
    // An exception_ptr does not expose its type; the runtime gives it only while the exception is
    // being handled, hence the rethrow. A null pointer skips this and yields "unknown".
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (...) {
            if (const std::type_info* type = abi::__cxa_current_exception_type())
                return demangle(type->name());
        }
    }
#else
    Q_UNUSED(error)
#endif
    return QStringLiteral("unknown");
}

void frameworkHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    reportFrameworkError(type, context, message);
}

void terminateHandler() {
    if (std::exception_ptr error = std::current_exception())
        reportZoneError(error, captureStackTrace());
    else
        qCCritical(lcApp).noquote() << "[Velkaro] UNHANDLED: terminate without an exception\n"
                                    << captureStackTrace();
    // A terminate handler must not return, so abort ends the process when there is no previous
    // handler or it comes back.
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

void forward(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previousHandler) g_previousHandler(type, context, message);
}

}  // namespace

bool _isNetworkErrorString(const QString& text) {
    const QString lower = text.toLower();
    for (const char* keyword : kNetworkKeywords)
        if (lower.contains(QLatin1String(keyword))) return true;
    return false;
}

// The type name takes part in the match: a NetworkError saying "closed" becomes "networkerror:
// closed" and counts as a network failure.
bool _isNetworkError(const std::exception_ptr& error) {
    return _isNetworkErrorString(errorDescription(error));
}

QString errorMessage(const std::exception_ptr& error) {
    return errorText(error);
}

QString errorDescription(const std::exception_ptr& error) {
    return exceptionTypeName(error) + QStringLiteral(": ") + errorMessage(error);
}

QString captureStackTrace() {
#ifdef VELKARO_HAVE_BACKTRACE
    std::array<void*, 64> frames{};
    const int count = backtrace(frames.data(), int(frames.size()));
    char** symbols = backtrace_symbols(frames.data(), count);
    if (!symbols) return {};
    QStringList lines;
    for (int i = 1; i < count; ++i) {  // 0 is this function
        QString line = QString::fromUtf8(symbols[i]);
        // "module(mangled+0x12) [0x...]": show the function's readable name where there is one.
        const qsizetype open = line.indexOf(u'('), plus = line.indexOf(u'+', open);
        // For "app(_Z3foov+0x12)" open is 3 and plus is 11, so the seven characters between them
        // are demangled, giving "app(foo()+0x12)". In "app(+0x12)" there is no name and the line
        // stays as it is.
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toUtf8();
            line = line.left(open + 1) + demangle(mangled.constData()) + line.mid(plus);
        }
        lines << QStringLiteral("#%1 %2").arg(i - 1).arg(line);
    }
    // The strings live in the same block as the array, so this one call releases them all.
    std::free(symbols);
    return lines.join(u'\n');
#else
    return {};
#endif
}

void installErrorHooks() {
    // A second installation would save these handlers as their own predecessors, and forwarding
    // would then recurse without end.
    if (g_installed) return;
    g_installed = true;
    g_previousHandler = qInstallMessageHandler(frameworkHandler);
    g_previousTerminate = std::set_terminate(terminateHandler);
}

void reportFrameworkError(QtMsgType type, const QMessageLogContext& context, const QString& message,
                          const QString& stack) {
    // Only what Qt itself reports as a warning or worse is an error of the framework; our own
    // categories log on their own terms.
    const bool ours = context.category && qstrncmp(context.category, "velkaro", 7) == 0;
    if (ours || type == QtDebugMsg || type == QtInfoMsg) return forward(type, context, message);
    const QString text = message + u' ' + stack;
    if (_isNetworkErrorString(text)) {
        // Keeps the source position but swaps Qt's category for velkaro.app, since the line is now
        // this module's own notice.
        const QMessageLogContext own(context.file, context.line, context.function, lcApp().categoryName());
        return forward(QtInfoMsg, own,
                       QStringLiteral("[Velkaro] Framework network error suppressed: ") + message);
    }
    forward(type, context, message);
}

void reportPlatformError(const std::exception_ptr& error) {
    if (_isNetworkError(error))
        qCWarning(lcApp).noquote() << "[Velkaro] Network error suppressed:" << errorMessage(error);
    else
        qCWarning(lcApp).noquote() << "[Velkaro] Platform error:" << errorMessage(error);
}

void reportZoneError(const std::exception_ptr& error, const QString& stack) {
    if (_isNetworkError(error))
        qCWarning(lcApp).noquote() << "[Velkaro] Network error suppressed:" << errorMessage(error);
    else
        qCCritical(lcApp).noquote()
            << QStringLiteral("[Velkaro] UNHANDLED: %1\n%2").arg(errorMessage(error), stack);
}

// The task is passed as a parameter because parameters are moved into the coroutine frame; a
// capture would die with the temporary lambda while the coroutine is still suspended. Exceptions
// end here, as no caller awaits the result.
void spawn(QCoro::Task<> task) {
    // The wrapper is the one task nobody holds: it ends on its own.
    QCoro::Task<> running = [](QCoro::Task<> t) -> QCoro::Task<> {
        const DetachedTask detached;
        try {
            co_await t;
        } catch (...) {
            reportZoneError(std::current_exception(), captureStackTrace());
        }
    }(std::move(task));
    (void)running;
}

}  // namespace velkaro
