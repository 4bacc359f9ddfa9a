#pragma once

#include <qcorotask.h>
#include <QString>

#include <optional>

class QQuickItem;

namespace velkaro::scanner {

// What the page's result means to the caller: none for no result, "-1" or an empty code.
std::optional<QString> scannerResultCode(const std::optional<QString>& result);

// Shows the full-screen camera scanner page over the context's window and waits for it to close;
// answers the first code read, or none.
QCoro::Task<std::optional<QString>> openScanner(QQuickItem* context);

}  // namespace velkaro::scanner
