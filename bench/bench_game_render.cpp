// Frame cost of the game itself drawn headless: the main scene on level 1 with the lava running
// (ground, stones, boulders, trail, power line, head effects, HUD), at phone resolutions. The
// render frame alone (scene to draw list, UI, GL, finish) and a whole session step (game update
// and render), with heap allocations per frame.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/components/Lighting.h"
#include "game/boot/FrameRenderer.h"
#include "game/boot/GameSession.h"
#include "game/boot/SessionServices.h"
#include "game/core/GameManager.h"
#include "support/CountingAllocator.h"

namespace {

// One session at a time (the session's services are process-wide); rebuilt when the size changes.
struct Play {
  std::unique_ptr<game::GameSession> session;
  int w = 0, h = 0;
  std::string error;
};

// Every frame benchmark runs at the two screens it is quoted at: 540x960 and a phone's 1080x1920.
void AtPlaySizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"})->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
}

Play& PlayAt(int w, int h) {
  // Never destroyed: the session services it uses are statics that may go first at exit.
  static Play& play = *new Play;
  if (play.session && play.w == w && play.h == h) return play;
  play.session.reset();
  play.error.clear();
  play.w = w;
  play.h = h;
  game::SessionOptions o;
  o.assets = std::string(EMBER_SOURCE_DIR) + "/Assets";
  o.dataDir = (std::filesystem::temp_directory_path() / "ember_bench_game_render").string();
  std::filesystem::remove_all(o.dataDir);
  o.width = w;
  o.height = h;
  o.fixedDt = 1.0f / 60.0f;
  o.terminalLog = false;
  o.screenshot = o.dataDir + "/last.png";  // makes the headless session draw
  o.scriptText = "20 down 270 300\n21 up 270 300\n";
  play.session = std::make_unique<game::GameSession>(o);
  std::string err;
  if (!play.session->Start(err)) {
    play.error = "session did not start: " + err;
    play.session.reset();
    return play;
  }
  if (!game::SessionServices::Frames()) {
    play.error = "no headless OpenGL ES 3 context";
    play.session.reset();
    return play;
  }
  // The tap starts the camera's move to the level; play runs from about frame 110. A few
  // seconds in, the trail is long and the head has eaten its first stones.
  for (int i = 0; i < 300; ++i) play.session->Step();
  if (ORVEX::Manager::GameManager::Instance().state != GameState::Playing) {
    play.error = "the lava is not running";
    play.session.reset();
  }
  return play;
}

// The render of one play frame: the scene into the draw list, the UI, the GL passes, finished.
void BM_GameRenderFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Play& play = PlayAt(w, h);
  if (!play.session) {
    state.SkipWithError(play.error.c_str());
    return;
  }
  game::FrameRenderer& frames = *game::SessionServices::Frames();
  engine::World& world = play.session->World();
  for (int i = 0; i < 3; ++i) frames.OnRender(world);
  glFinish();
  // Submitting (scene to draw list, GL calls, the driver binning triangles) and waiting for the
  // rasteriser's threads to finish, apart, to show which side a change helps.
  double submitSeconds = 0.0, finishSeconds = 0.0;
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    frames.OnRender(world);
    const auto t1 = std::chrono::steady_clock::now();
    glFinish();
    const auto t2 = std::chrono::steady_clock::now();
    submitSeconds += std::chrono::duration<double>(t1 - t0).count();
    finishSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["submit_ms"] = benchmark::Counter(1000.0 * submitSeconds, benchmark::Counter::kAvgIterations);
  state.counters["finish_ms"] = benchmark::Counter(1000.0 * finishSeconds, benchmark::Counter::kAvgIterations);
  const engine::RenderStats& s = frames.Renderer().LastStats();
  state.counters["draws"] = s.drawCalls;
  state.counters["tris"] = s.triangles;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The "CPU" column is the time of every thread of the process (the rasteriser's included): what
// a frame costs in battery, whatever else the machine is busy with.
BENCHMARK(BM_GameRenderFrame)
    ->Apply(AtPlaySizes)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The floor of a frame on the same rasteriser and context: the renderer given nothing to draw
// but the clear, and the wait for it.
void BM_BareClearFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Play& play = PlayAt(w, h);
  if (!play.session) {
    state.SkipWithError(play.error.c_str());
    return;
  }
  engine::GlRenderer& renderer = game::SessionServices::Frames()->Renderer();
  engine::RenderList clear;
  clear.camera.clearColor = engine::lighting_defaults::kClearColor;
  renderer.Render(clear);
  glFinish();
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    renderer.Render(clear);
    glFinish();
  }
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["draws"] = renderer.LastStats().drawCalls;
}
BENCHMARK(BM_BareClearFrame)
    ->Apply(AtPlaySizes)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A whole frame of the running game: input, game update, physics, tweens and the render.
void BM_GameStep(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Play& play = PlayAt(w, h);
  if (!play.session) {
    state.SkipWithError(play.error.c_str());
    return;
  }
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    play.session->Step();
    glFinish();
  }
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The level lasts about 20 s; a fresh run starts for the next measurement.
  play.session.reset();
}
BENCHMARK(BM_GameStep)
    ->Apply(AtPlaySizes)
    ->UseRealTime()
    ->Iterations(300);

}  // namespace
