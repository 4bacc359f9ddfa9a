/*
 * Makes the shared request queue and watches no other provider, so no dependency can replace it
 * mid-run.
 */
#include "providers/quick_create_requests_provider.h"

namespace velkaro::arrival {

const vx::Provider<std::shared_ptr<QuickCreateRequests>> quickCreateRequestsProvider{
    "quickCreateRequests", [](vx::Ref&) { return std::make_shared<QuickCreateRequests>(); }};

}  // namespace velkaro::arrival
