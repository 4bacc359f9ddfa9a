#pragma once

#include "data/write_off_repository.h"
#include "state/provider.h"

#include <memory>

namespace velkaro {

// One store of write-offs for the run, over the local database and the write queue.
extern const vx::Provider<std::shared_ptr<WriteOffRepository>> writeOffRepositoryProvider;

}  // namespace velkaro
