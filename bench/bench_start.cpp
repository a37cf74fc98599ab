// The game's start on the CPU: the check of its own files (every panel layout, the level list with
// each level it names, the UI font) as a run does it before play, from an empty resource cache
// each time, into a world that then ends as a session's does. On the desktop it runs beside the
// renderer's start; in the browser it is part of the wait for the first frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "game/boot/GameFiles.h"
#include "support/CountingAllocator.h"

namespace {

void BM_CheckGameFiles(benchmark::State& state) {
  const std::string assets = std::string(EMBER_SOURCE_DIR) + "/Assets";
  engine::Assets::Instance().SetRoot(assets);
  engine::Application::SetDataPath(assets);
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    engine::World world;  // the templates live in it; its end clears the cache
    const game::GameFilesCheck check = game::CheckGameFiles();
    if (!check.fatal.empty() || !check.problems.empty()) {
      state.SkipWithError(("the shipped files do not pass their check: " + check.fatal).c_str());
      break;
    }
  }
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_CheckGameFiles)->Unit(benchmark::kMillisecond);

}  // namespace
