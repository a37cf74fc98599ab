// Cost of CPU particles: one frame step of 2,000 live particles (the eruption at its peak) with
// and without a size curve, gravity and world space; a steady emitter that spawns and retires
// particles every frame; and turning the particles into draw-list billboards. Reports time per
// particle ("time/particle") and heap allocations per iteration (all must be 0 once warm).
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/RenderSystem.h"
#include "support/CountingAllocator.h"

namespace {
using engine::ParticleSystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kParticles = 2000;

void PerParticle(benchmark::State& state, int n) {
  state.counters["time/particle"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The eruption's sparks: a cone, a shrinking size curve, colour fading out, gravity.
ParticleSystem* MakeSparks(engine::World& world, bool curve, bool gravity, ParticleSystem::Space space) {
  engine::SceneObject* o = world.CreateObject("Sparks");
  o->GetTransform().SetPosition({0, 1, 5});
  o->GetTransform().SetEulerAngles({-90, 0, 0});
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->maxParticles = kParticles;
  ps->rateOverTime = 0;
  ps->startLifetimeMin = ps->startLifetimeMax = 1.0e6f;  // nobody dies while measured
  ps->startSpeedMin = 2.0f;
  ps->startSpeedMax = 6.0f;
  ps->startSizeMin = 0.05f;
  ps->startSizeMax = 0.2f;
  ps->colorOverLifetimeEnd = {1, 0.3f, 0.1f, 0};
  if (curve) ps->sizeOverLifetime = engine::Curve{{0.0f, 1.0f}, {0.3f, 0.8f}, {1.0f, 0.0f}};
  if (gravity) ps->gravity = {0, -9.8f, 0};
  ps->simulationSpace = space;
  ps->Emit(kParticles);
  return ps;
}

// range(0): 1 with a three-key size curve and gravity; range(1): 1 for world space.
void BM_StepParticles(benchmark::State& state) {
  engine::Random::Seed(1);
  engine::World world;
  const bool full = state.range(0) != 0;
  ParticleSystem* ps =
      MakeSparks(world, full, full, state.range(1) ? ParticleSystem::Space::World : ParticleSystem::Space::Local);
  ps->Simulate(kFrame);  // warm
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) ps->Simulate(kFrame);
  EMBER_COUNT_ALLOCS_END(state);
  if (ps->ParticleCount() != kParticles) state.SkipWithError("particles died while measured");
  PerParticle(state, kParticles);
}
BENCHMARK(BM_StepParticles)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// A running emitter at its steady state: about 2,000 alive, ~33 born and ~33 retired a frame.
void BM_SteadyEmitter(benchmark::State& state) {
  engine::Random::Seed(1);
  engine::World world;
  engine::SceneObject* o = world.CreateObject("Smoke");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->maxParticles = kParticles + 100;
  ps->startLifetimeMin = 0.8f * 1.0f;
  ps->startLifetimeMax = 1.2f * 1.0f;
  ps->rateOverTime = static_cast<float>(kParticles);  // lifetime 1 s on average
  ps->shape = ParticleSystem::Shape::Sphere;
  ps->sizeOverLifetime = engine::Curve{{0.0f, 0.2f}, {1.0f, 1.0f}};
  ps->gravity = {0, 1.0f, 0};
  ps->Play();
  for (int i = 0; i < 180; ++i) ps->Simulate(kFrame);  // three seconds to fill up
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) ps->Simulate(kFrame);
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["alive"] = static_cast<double>(ps->ParticleCount());
  PerParticle(state, ps->ParticleCount());
}
BENCHMARK(BM_SteadyEmitter)->Unit(benchmark::kMicrosecond);

// The render system turning 2,000 particles into billboards of the draw list (null back end).
void BM_ParticlesToDrawList(benchmark::State& state) {
  engine::Random::Seed(1);
  engine::World world;
  engine::SceneObject* cam = world.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->GetTransform().SetPosition({0, 4, -6});
  cam->GetTransform().SetForward({0, -0.5f, 1});
  cam->AddComponent<engine::Camera>();
  MakeSparks(world, true, true, ParticleSystem::Space::World);
  engine::RenderSystem system;
  engine::RenderList list;
  system.Build(world, list);  // warm
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    system.Build(world, list);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  EMBER_COUNT_ALLOCS_END(state);
  PerParticle(state, kParticles);
}
BENCHMARK(BM_ParticlesToDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
