// Cost of the tween system: one frame of many running float or position tweens, creating tweens,
// and completion callbacks, with heap allocations per iteration (all must be 0 once warm).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/FloatTweens.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "support/CountingAllocator.h"

namespace {
using engine::Tweens;

// A UI-like target: a few floats written by the tween (alpha, anchored x/y).
struct Fader : engine::Object {
  float values[4] = {};
};

void WriteFader(void* ctx, int channel, const float* v) { static_cast<Fader*>(ctx)->values[channel] = v[0]; }

// Tweens long enough never to finish while measured: 10^6 frames of 1/60 s.
constexpr float kLong = 1.0e6f;
constexpr float kFrame = 1.0f / 60.0f;

// Adds "time/tween": seconds of an iteration divided by the `n` tweens it handles.
void PerTween(benchmark::State& state, std::size_t n) {
  state.counters["time/tween"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One frame of `n` running one-float tweens, each on its own target, with four eases (OutQuad,
// OutBack, InOutSine, Linear). range(1) is how many tweens in a row share an ease: 64 is a game
// frame (tweens started together share theirs); 1 changes ease on every tween, the worst case.
void BM_StepFloatTweens(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto run = static_cast<std::size_t>(state.range(1));
  const engine::Ease eases[] = {engine::Ease::OutQuad, engine::Ease::OutBack, engine::Ease::InOutSine,
                                engine::Ease::Linear};
  Tweens& tweens = Tweens::Instance();
  tweens.Clear();
  std::vector<Fader> faders(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float from[1] = {0.0f}, to[1] = {1.0f};
    engine::tween::Floats(faders[i], from, to, kLong, &WriteFader, &faders[i], static_cast<int>(i % 4))
        .SetEase(eases[(i / run) % 4]);
  }
  tweens.Step(kFrame, kFrame);  // warm
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) tweens.Step(kFrame, kFrame);
  EMBER_COUNT_ALLOCS_END(state);
  PerTween(state, n);
  benchmark::DoNotOptimize(faders.data());
  tweens.Clear();
}
BENCHMARK(BM_StepFloatTweens)->Args({64000, 64})->Args({64000, 1})->Args({4000, 64})->Unit(benchmark::kMicrosecond);

// One frame of `n` running world-position tweens on root scene objects.
void BM_StepMoveTweens(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  engine::World world;
  Tweens& tweens = Tweens::Instance();
  std::vector<engine::Transform*> transforms;
  transforms.reserve(n);
  for (std::size_t i = 0; i < n; ++i) transforms.push_back(&world.CreateObject("stone")->GetTransform());
  for (std::size_t i = 0; i < n; ++i) {
    const float f = static_cast<float>(i);
    engine::tween::Move(*transforms[i], {f, 2.0f * f, -f}, kLong);
  }
  tweens.Step(kFrame, kFrame);
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) tweens.Step(kFrame, kFrame);
  EMBER_COUNT_ALLOCS_END(state);
  PerTween(state, n);
  benchmark::DoNotOptimize(transforms.data());
}
BENCHMARK(BM_StepMoveTweens)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Creating `n` float tweens with storage already grown (each iteration clears them again, untimed).
void BM_CreateFloatTweens(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Tweens& tweens = Tweens::Instance();
  tweens.Clear();
  tweens.Reserve(n);
  std::vector<Fader> faders(n);
  const float from[1] = {0.0f}, to[1] = {1.0f};
  auto createAll = [&] {
    for (std::size_t i = 0; i < n; ++i)
      engine::tween::Floats(faders[i], from, to, 0.5f, &WriteFader, &faders[i]).SetEase(engine::Ease::OutBack);
  };
  createAll();  // warm: every slot page and the record array reach their size
  tweens.Clear();
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t before = ::bench::AllocationCount();
    createAll();
    allocs += ::bench::AllocationCount() - before;
    state.PauseTiming();
    tweens.Clear();
    state.ResumeTiming();
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  PerTween(state, n);
}
BENCHMARK(BM_CreateFloatTweens)->Arg(64000)->Unit(benchmark::kMicrosecond);

// Creating `n` zero-length tweens and running them to their end in one step, without (range(1) 0)
// or with (1) a small completion capturing a reference and an int: the difference is what a
// completion costs, and neither allocates.
void BM_CreateAndComplete(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const bool withCompletion = state.range(1) != 0;
  Tweens& tweens = Tweens::Instance();
  tweens.Clear();
  tweens.Reserve(n);
  std::vector<Fader> faders(n);
  long long fired = 0;
  const float from[1] = {0.0f}, to[1] = {1.0f};
  auto round = [&] {
    for (std::size_t i = 0; i < n; ++i) {
      const int id = static_cast<int>(i);
      engine::TweenBuilder b = engine::tween::Floats(faders[i], from, to, 0.0f, &WriteFader, &faders[i]);
      if (withCompletion) b.OnComplete([&fired, id] { fired += id & 1; });
    }
    tweens.Step(kFrame, kFrame);  // zero duration: all complete in this step
  };
  round();
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) round();
  EMBER_COUNT_ALLOCS_END(state);
  PerTween(state, n);
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_CreateAndComplete)->Args({64000, 0})->Args({64000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
