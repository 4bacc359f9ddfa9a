#pragma once

// The stand-alone start-up error screen (ErrorApp.qml) and the failure display that shows it.

#include <QString>

namespace velkaro {

class ViewHost;

inline constexpr qsizetype kErrorScreenStackChars = 2000;
inline constexpr qsizetype kErrorLogStackChars = 500;

// The four lines logged for a start-up failure.
QStringList errorBlockLines(const QString& message, const QString& stack);

// Logs the failure and replaces whatever is shown by the error screen.
void _showErrorOnScreen(ViewHost& host, const QString& message, const QString& stack);

}  // namespace velkaro
