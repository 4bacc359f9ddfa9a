#pragma once

#include "utils/barcode/barcode_messages.h"
#include "utils/barcode/barcode_targets.h"

#include <qcorotask.h>
#include <QString>

#include <functional>
#include <memory>

namespace velkaro::barcode {

enum class BarcodeSection { None, Sales, Income, Transfer, Inventory };

// The section a location belongs to: the first of "/sales", "/income", "/transfer", "/inventory"
// the location contains, in that order.
BarcodeSection sectionForLocation(const QString& location);

// The first product whose barcode equals the code exactly.
std::optional<Product> findByBarcode(const QList<Product>& products, const QString& code);

// Hands a finished code to the section open at `location` and tells the user the outcome.
// `onScreen` says whether the shell is still shown: no message appears once it is gone, and a
// product created from an unknown code on the goods receipt only joins the draft while it is shown.
// Everything but quick product creation happens before the first suspension.
QCoro::Task<> routeBarcode(QString code, QString location, BarcodeTargets targets,
                           std::shared_ptr<BarcodeMessages> messages, std::function<bool()> onScreen);

}  // namespace velkaro::barcode
