// The process-wide revision of what shows.
#include "engine/base/ChangeTracker.h"

namespace engine {

std::atomic<uint64_t> ChangeTracker::revision_{1};

}  // namespace engine
