/*
 * Stores a scope as a property of a QML context and finds it again by climbing from an object's
 * context through its parents, so the nearest scope wins.
 */
#include "app/provider_scope.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace velkaro {

namespace {
// Not a name any view uses: the scope is found from C++ only.
const QString kScopeKey = QStringLiteral("__velkaroProviderScope");
}  // namespace

void ProviderScope::install(QQmlContext& context, ProviderScope* scope) {
    // The context takes no ownership of the scope, which has to outlive the lookups made through
    // it.
    context.setContextProperty(kScopeKey, scope);
}

ProviderScope* ProviderScope::of(const QObject* object) {
    for (QQmlContext* context = object ? qmlContext(object) : nullptr; context;
         context = context->parentContext()) {
        if (auto* scope = qobject_cast<ProviderScope*>(context->contextProperty(kScopeKey).value<QObject*>()))
            return scope;
    }
    return nullptr;
}

vx::ProviderContainer* ProviderScope::containerOf(const QObject* object) {
    ProviderScope* scope = of(object);
    return scope ? &scope->container() : nullptr;
}

}  // namespace velkaro
