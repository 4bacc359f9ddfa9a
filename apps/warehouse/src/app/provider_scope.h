#pragma once

// The one way a view reaches its provider container: the root view is created in a QML context that
// carries a ProviderScope, and everything created inside that view (pages, loaders, dialogs) has a
// context that descends from it. Controllers look their scope up in componentComplete.

#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlContext;

namespace velkaro {

class ProviderScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a scope is made in C++ by the composition root")
public:
    explicit ProviderScope(vx::ProviderContainer& container, QObject* parent = nullptr)
        : QObject(parent), m_container(container) {}

    vx::ProviderContainer& container() const { return m_container; }

    // Makes `scope` the scope of every object created in `context` or a context below it.
    static void install(QQmlContext& context, ProviderScope* scope);
    // The scope `object` was created under (through its QML context); null when it has none.
    static ProviderScope* of(const QObject* object);
    static vx::ProviderContainer* containerOf(const QObject* object);

private:
    vx::ProviderContainer& m_container;
};

}  // namespace velkaro
