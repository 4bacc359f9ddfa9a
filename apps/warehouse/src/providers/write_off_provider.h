#pragma once

#include "providers/auth_provider.h"
#include "providers/write_off_repository_provider.h"
#include "state/provider.h"

#include <functional>
#include <memory>

namespace velkaro {

// The session as the write-off screen reads it (company, warehouse, employee and role at posting).
inline const vx::Provider<AuthState> writeOffSessionProvider{
    "writeOffSession", [](vx::Ref& ref) { return ref.watch(authProvider); }};

// What a posted write-off refreshes beyond the providers that follow the local tables (the product
// list follows `products` by itself): the dashboard's recent operations and key figures, which are
// not built yet. Does nothing until they are.
using WriteOffPostedHook = std::function<void(vx::ProviderContainer&)>;
inline const vx::Provider<WriteOffPostedHook> writeOffPostedHookProvider{
    "writeOffPostedHook", [](vx::Ref&) { return WriteOffPostedHook([](vx::ProviderContainer&) {}); }};

}  // namespace velkaro
