/*
 * Creates the shared decode pool on the first call; 4 cores give 3 threads.
 */
#include "engine/core/worker.hpp"

#include <algorithm>

namespace engine {

BackgroundWorker& decode_workers() {
  static auto* workers = [] {
    // An unknown count is reported as 0, and cores - 1 would then wrap round.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return new BackgroundWorker(std::clamp(cores - 1, 1u, DECODE_THREADS));
  }();
  return *workers;
}

}  // namespace engine
