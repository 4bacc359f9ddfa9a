#pragma once

#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace velkaro::routing {

// Hands a provider scope to the controllers of a view. Views of the running application leave it
// unset and use the root scope; demo views set one of their own.
class ProviderScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a scope is made in C++")
public:
    explicit ProviderScope(QObject* parent = nullptr) : QObject(parent) {}
    virtual vx::ProviderContainer* container() const { return nullptr; }
};

}  // namespace velkaro::routing
