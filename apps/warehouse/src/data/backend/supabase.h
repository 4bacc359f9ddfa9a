#pragma once

#include "config/app_config.h"

namespace velkaro {

// Initialises the process-wide backend client from the configuration.
// Throws std::runtime_error with the reason when it cannot.
void initSupabase(const AppConfig& config);

}  // namespace velkaro
