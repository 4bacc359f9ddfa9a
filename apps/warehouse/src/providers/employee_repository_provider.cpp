#include "providers/employee_repository_provider.h"

#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"

#include <exception>

namespace velkaro {

namespace {

// A service the scope may lack (a test scope over the backend only): none then.
template <class T>
T* optionalService(vx::Ref& ref, const vx::Provider<T*>& provider) {
    try {
        return ref.watch(provider);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

const vx::Provider<std::shared_ptr<EmployeeRepository>> employeeRepositoryProvider{
    "employeeRepository", [](vx::Ref& ref) {
        return std::make_shared<EmployeeRepository>(ref.watch(supabaseClientProvider), EmployeeRepository::UuidGenerator{},
                                                    optionalService(ref, powerSyncDbProvider),
                                                    optionalService(ref, syncOutboxProvider));
    }};

}  // namespace velkaro
