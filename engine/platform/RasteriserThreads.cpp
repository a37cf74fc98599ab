#include "engine/platform/RasteriserThreads.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace engine {

unsigned RasteriserThreadsFor(unsigned cores) {
  if (cores < 3) return 0;  // too few to split; the driver's own choice stands
  return std::min(cores - 1, kMaxRasteriserThreads);
}

void LimitRasteriserThreads() {
#if !defined(__EMSCRIPTEN__)
  if (std::getenv("LP_NUM_THREADS")) return;
  const unsigned threads = RasteriserThreadsFor(std::thread::hardware_concurrency());
  if (threads > 0) setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
#endif
}

}  // namespace engine
