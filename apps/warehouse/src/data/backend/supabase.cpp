#include "supabase.h"

#include <stdexcept>

namespace velkaro {

void initSupabase(const AppConfig& config) {
    if (!config.hasBackend())
        throw std::runtime_error("backend URL and public key are not configured");
}

}  // namespace velkaro
