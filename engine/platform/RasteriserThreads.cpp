/*
 * Puts the rasteriser's thread limit into the process environment as text, outside browser builds.
 */
#include "engine/platform/RasteriserThreads.h"

#include <cstdlib>
#include <string>

namespace engine {

void LimitRasteriserThreads() {
#if !defined(__EMSCRIPTEN__)
  if (std::getenv("LP_NUM_THREADS")) return;
  setenv("LP_NUM_THREADS", std::to_string(kRasteriserThreads).c_str(), 0);
#endif
}

}  // namespace engine
