// The game run headless with the self-playing bot, nothing drawn: how many times faster than real
// time whole levels simulate, and how many heap allocations a frame of play makes once a level
// has started. Also the bot's route finder alone on a crowded stretch.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Random.h"
#include "game/automation/LavaPlanner.h"
#include "game/automation/LevelReport.h"
#include "game/boot/GameSession.h"
#include "game/core/GameManager.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "support/CountingAllocator.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

std::unique_ptr<game::GameSession> BotSession(int levels) {
  game::SessionOptions o;
  o.assets = std::string(EMBER_SOURCE_DIR) + "/Assets";
  o.dataDir = (std::filesystem::temp_directory_path() / "ember_bench_simulation").string();
  std::filesystem::remove_all(o.dataDir);
  o.fixedDt = static_cast<float>(kFrameSeconds);
  o.seed = 1;
  o.autoplay = true;
  o.levels = levels;
  o.levelLines = false;
  o.terminalLog = false;
  auto session = std::make_unique<game::GameSession>(o);
  std::string err;
  if (!session->Start(err)) return nullptr;
  return session;
}

// The bot plays the first `levels` levels from a fresh start; "x_real_time" is game time over the
// time it took.
void BM_BotPlaysLevels(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<game::GameSession> session = BotSession(levels);
    if (!session) {
      state.SkipWithError("session did not start");
      return;
    }
    state.ResumeTiming();
    while (session->Step()) {
    }
    frames += session->Frame();
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(frames) * kFrameSeconds, benchmark::Counter::kIsRate);
  state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(frames) * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BotPlaysLevels)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Heap allocations of the frames of play over the first `levels` levels. A level's first frame
// of play (the switch to Playing, where pools and buffers may still warm) is counted apart; the
// frames after it, until the level is won or lost, are the steady play that should allocate
// nothing ("allocs_per_frame").
// EMBER_ALLOC_TRACE=1 in the environment writes the call stack of every allocation made in a
// frame that begins in play to stderr, each frame's stacks followed by a line naming the frame.
void BM_AllocationsWhilePlaying(benchmark::State& state) {
  if (!bench::AllocationCountingActive()) {
    state.SkipWithError("the counting allocator is not in use: allocation counts would read 0");
    return;
  }
  const char* traceEnv = std::getenv("EMBER_ALLOC_TRACE");
  const bool trace = traceEnv && *traceEnv && std::string_view(traceEnv) != "0";
  const int levels = static_cast<int>(state.range(0));
  std::uint64_t playFrames = 0, allocs = 0, firstFrames = 0, firstAllocs = 0;
  for (auto _ : state) {
    std::unique_ptr<game::GameSession> session = BotSession(levels);
    if (!session) {
      state.SkipWithError("session did not start");
      return;
    }
    auto& gm = ORVEX::Manager::GameManager::Instance();
    std::int64_t framesInPlay = 0;  // of the current run of a level, this frame included
    for (;;) {
      const bool playing = gm.state == GameState::Playing;
      framesInPlay = playing ? framesInPlay + 1 : 0;
      const std::uint64_t before = bench::AllocationCount();
      if (trace && playing) bench::TraceAllocations(true);
      const bool stepped = session->Step();
      bench::TraceAllocations(false);
      if (!stepped) break;
      const std::uint64_t made = bench::AllocationCount() - before;
      if (trace && made > 0 && playing)
        std::fprintf(stderr, "-- game frame %lld, frame %lld of play: %llu allocations%s\n",
                     static_cast<long long>(session->Frame()), static_cast<long long>(framesInPlay), static_cast<unsigned long long>(made),
                     gm.state != GameState::Playing ? " (left play: not counted)" : framesInPlay == 1 ? " (first frame)" : "");
      // A frame counts when it began and ended in play (the switch frames load and tidy up).
      if (!playing || gm.state != GameState::Playing) continue;
      if (framesInPlay == 1) {
        firstAllocs += made;
        ++firstFrames;
      } else {
        allocs += made;
        ++playFrames;
      }
    }
  }
  state.counters["play_frames"] = benchmark::Counter(static_cast<double>(playFrames), benchmark::Counter::kAvgIterations);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.counters["allocs_per_frame"] =
      benchmark::Counter(playFrames ? static_cast<double>(allocs) / static_cast<double>(playFrames) : 0.0);
  state.counters["first_frame_allocs"] =
      benchmark::Counter(firstFrames ? static_cast<double>(firstAllocs) / static_cast<double>(firstFrames) : 0.0);
}
BENCHMARK(BM_AllocationsWhilePlaying)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The frames in which a level's obstacles start (they register with their level scene, which
// readies the pools for their effects), over the bot's first `levels` levels: their heap
// allocations and thread CPU time, per level start ("obstacles": how many started, on average).
void BM_LevelStartFrames(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  std::uint64_t starts = 0, allocs = 0, obstacles = 0;
  double cpu = 0.0;
  for (auto _ : state) {
    std::unique_ptr<game::GameSession> session = BotSession(levels);
    if (!session) {
      state.SkipWithError("session did not start");
      return;
    }
    auto& scenes = ORVEX::Manager::SceneManager::Instance();
    for (;;) {
      const ::Scene* before = scenes.Scene();
      const size_t registered = before ? before->Colliders().size() : 0;
      const std::uint64_t allocsBefore = bench::AllocationCount();
      const double cpuBefore = ThreadCpuSeconds();
      if (!session->Step()) break;
      const double spent = ThreadCpuSeconds() - cpuBefore;
      const std::uint64_t made = bench::AllocationCount() - allocsBefore;
      const ::Scene* after = scenes.Scene();
      const size_t now = after ? after->Colliders().size() : 0;
      const size_t base = after == before ? registered : 0;  // obstacles already counted in this level
      if (!after || now <= base) continue;
      ++starts;
      allocs += made;
      cpu += spent;
      obstacles += now - base;
    }
  }
  const double n = starts ? static_cast<double>(starts) : 1.0;
  state.counters["level_starts"] = benchmark::Counter(static_cast<double>(starts), benchmark::Counter::kAvgIterations);
  state.counters["obstacles"] = benchmark::Counter(static_cast<double>(obstacles) / n);
  state.counters["allocs_per_start"] = benchmark::Counter(static_cast<double>(allocs) / n);
  state.counters["cpu_ms_per_start"] = benchmark::Counter(1e3 * cpu / n);
}
BENCHMARK(BM_LevelStartFrames)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

// One route plan over a crowded stretch: stones, cold pools and spikes every unit or so across the
// lanes, the goal beyond the horizon.
void BM_PlannerFind(benchmark::State& state) {
  using automation::PlanObstacle;
  automation::PlanInput in;
  in.power = 12.0f;
  in.drainPerUnit = 0.375f;
  engine::Random::Seed(3);
  for (int i = 0; i < 60; ++i) {
    PlanObstacle o;
    const int kind = engine::Random::Range(0, 3);
    o.kind = kind == 0 ? PlanObstacle::Kind::Gain : kind == 1 ? PlanObstacle::Kind::Drain : PlanObstacle::Kind::Trap;
    o.s = engine::Random::Range(2.0f, 50.0f);
    o.z = engine::Random::Range(-5.0f, 5.0f);
    o.radius = kind == 1 ? 0.8f : 0.5f;
    o.power = kind == 0 ? 5.0f : -3.0f;
    in.obstacles.push_back(o);
  }
  in.obstacles.push_back({PlanObstacle::Kind::Goal, 80.0f, 0.0f, 1.6f, 0.0f});
  automation::LavaPlanner planner;
  automation::Plan plan;
  for (auto _ : state) {
    planner.Find(in, plan);
    benchmark::DoNotOptimize(plan.power);
    in.headS = in.headS < 0.5f ? in.headS + 0.01f : 0.0f;  // as the head moves on between plans
  }
}
BENCHMARK(BM_PlannerFind)->Unit(benchmark::kMicrosecond);

}  // namespace
