// Process set-up for the fuzz targets.
#include "fuzz/FuzzSupport.h"

#include "engine/assets/Assets.h"
#include "engine/core/Application.h"

namespace fuzz {
void Setup() {
  static bool done = [] {
    // No log sink: the millions of bad files a run feeds are reported to no one.
    engine::Assets::Instance().SetRoot(EMBER_SOURCE_DIR "/Assets");
    engine::Application::SetDataPath(EMBER_SOURCE_DIR "/Assets");
    return true;
  }();
  (void)done;
}

std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
