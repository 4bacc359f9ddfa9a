/*
 * Holds one shared pointer, null until set; the setter replaces it without deleting anything.
 */
#include "app/app_scope.h"

namespace velkaro {

namespace {
vx::ProviderContainer* g_root = nullptr;
}

vx::ProviderContainer* rootContainer() {
    return g_root;
}
void setRootContainer(vx::ProviderContainer* container) {
    g_root = container;
}

}  // namespace velkaro
