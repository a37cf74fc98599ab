// Frame cost of the GL ES renderer on a play-like frame (ground, 30 rocks, a 2,000-point lava
// ribbon, 500 embers, 10 UI shapes, 3 texts) at phone resolutions, headless.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <ctime>
#include <memory>
#include <string>

#include "engine/platform/EglHeadless.h"
#include "engine/render/Font.h"
#include "tests/support/DemoScene.h"
#include "engine/render/backend/GlRenderer.h"
#include "support/CountingAllocator.h"

namespace {

struct Env {
  engine::EglHeadless context;
  engine::GlRenderer renderer;
  engine::Font font;
  demo::DemoScene demo;
  engine::RenderList list;
  bool ok = false;
  std::string error;
};

Env& Shared() {
  static Env* env = [] {
    auto* e = new Env();
    if (!e->context.Create(540, 960)) {
      e->error = "no headless OpenGL ES 3 context: " + e->context.Error();
      return e;
    }
    if (!e->renderer.Init()) {
      e->error = "renderer did not initialise";
      return e;
    }
    e->font.LoadFile(std::string(EMBER_SOURCE_DIR) + "/Assets/fonts/Comfortaa-Bold.ttf");
    if (e->font.IsLoaded()) e->renderer.AddFont(e->font);
    e->ok = e->demo.Create(e->renderer);
    if (!e->ok) e->error = "demo meshes not created";
    return e;
  }();
  return *env;
}

bool Prepare(benchmark::State& state, Env& env, int w, int h) {
  if (!env.ok) {
    state.SkipWithError(env.error.c_str());
    return false;
  }
  env.context.Resize(w, h);
  env.renderer.SetTargetFramebuffer(env.context.Framebuffer());
  env.renderer.Resize(w, h);
  // Warm up: buffers grow and the driver builds its shader variants on the first frames.
  for (int i = 0; i < 5; ++i) {
    env.demo.Fill(env.list, 0.1f * static_cast<float>(i), w, h);
    env.renderer.Render(env.list);
  }
  glFinish();
  return true;
}

// Building the list and drawing it, waiting for the rasteriser to finish each frame.
void BM_PlayFrame(benchmark::State& state) {
  Env& env = Shared();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool glow = state.range(2) != 0;
  if (!Prepare(state, env, w, h)) return;
  float t = 1.0f;
  // CPU time of every thread (the rasteriser runs on many): the work a frame costs, which
  // unlike wall time does not depend on what else the machine is busy with.
  const std::clock_t cpuBefore = std::clock();
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    env.demo.Fill(env.list, t, w, h);
    env.list.glow.enabled = glow;
    env.renderer.Render(env.list);
    glFinish();
    t += 1.0f / 60.0f;
  }
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["all_threads_cpu_ms"] = benchmark::Counter(
      1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC,
      benchmark::Counter::kAvgIterations);
  const engine::RenderStats& s = env.renderer.LastStats();
  state.counters["draws"] = s.drawCalls;
  state.counters["tris"] = s.triangles;
}
BENCHMARK(BM_PlayFrame)
    ->ArgNames({"w", "h", "glow"})
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU side alone: filling the draw list (ribbon, particles, HUD) for one frame.
void BM_FillList(benchmark::State& state) {
  Env& env = Shared();
  if (!Prepare(state, env, 540, 960)) return;
  float t = 1.0f;
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    env.demo.Fill(env.list, t, 540, 960);
    benchmark::DoNotOptimize(env.list.vertices.data());
    t += 1.0f / 60.0f;
  }
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMicrosecond);

}  // namespace
