#include "engine/platform/RasteriserThreads.h"

#include <cstdlib>
#include <string>
#include <thread>

namespace engine {

void LeaveACoreForTheGameThread() {
#if !defined(__EMSCRIPTEN__)
  if (std::getenv("LP_NUM_THREADS")) return;
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores < 3) return;  // too few to split; the driver's own choice stands
  setenv("LP_NUM_THREADS", std::to_string(cores - 1).c_str(), 0);
#endif
}

}  // namespace engine
