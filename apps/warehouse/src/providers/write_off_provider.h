#pragma once

#include "data/write_off_repository.h"
#include "providers/auth_provider.h"
#include "state/provider.h"

#include <functional>
#include <memory>

namespace velkaro {

// One store of write-offs for the run, over the local database and the write queue.
extern const vx::Provider<std::shared_ptr<WriteOffRepository>> writeOffRepositoryProvider;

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
