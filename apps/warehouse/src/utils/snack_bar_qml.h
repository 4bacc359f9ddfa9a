#pragma once

#include "utils/snack_bar.h"

#include <QtQml/qqmlregistration.h>

namespace velkaro {

// SnackBarService as the QML singleton of the same name. Qt 6.4 builds a default-constructible
// singleton with `new` and never asks its create(); through this wrapper QML gets the engine's
// attached service, so the messages controllers show are the ones the views draw.
struct SnackBarServiceForeign {
    Q_GADGET
    QML_FOREIGN(velkaro::SnackBarService)
    QML_NAMED_ELEMENT(SnackBarService)
    QML_SINGLETON
public:
    static SnackBarService* create(QQmlEngine* engine, QJSEngine* js) { return SnackBarService::create(engine, js); }
};

}  // namespace velkaro
