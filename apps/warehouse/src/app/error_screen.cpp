/*
 * Writes a start-up failure to the log first and only then tries to show it, so the report
 * survives even when the view cannot be built.
 */
#include "app/error_screen.h"

#include "app/error_hooks.h"
#include "app/view_host.h"

#include <QStringList>

namespace velkaro {

QStringList errorBlockLines(const QString& message, const QString& stack) {
    const QString rule(39, QChar(0x2550));  // ═
    return {rule, QStringLiteral("🔴 ERROR: ") + message,
            QStringLiteral("Stack: ") + stack.left(kErrorLogStackChars), rule};
}

void _showErrorOnScreen(ViewHost& host, const QString& message, const QString& stack) {
    for (const QString& line : errorBlockLines(message, stack)) qCCritical(lcApp).noquote() << line;
    try {
        host.show(QStringLiteral("ErrorApp"),
                  {{QStringLiteral("message"), message},
                   {QStringLiteral("stackText"), stack.left(kErrorScreenStackChars)}});
    } catch (...) {
        // Whatever show() throws ends here, so the caller that is reporting one failure is not
        // handed a second.
        qCCritical(lcApp).noquote() << "[Velkaro] Even error screen failed:"
                                    << errorMessage(std::current_exception());
    }
}

}  // namespace velkaro
