// Cost of one lava update (trail, head, power) with trails of 10, 1,000 and 10,000 points. The
// steady update must not allocate: the trail and power-line buffers are reused and the line
// renderers keep their storage while the point count does not grow.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/core/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/WorldText.h"
#include "game/core/GameManager.h"
#include "game/core/UpdateManager.h"
#include "game/lava/DrawLine.h"
#include "game/lava/HeadFX.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/ui/panels/TipUI.h"
#include "support/CountingAllocator.h"

namespace {

struct LavaRig {
  engine::World world;
  Lava* lava = nullptr;
  HeadNode* head = nullptr;
  DrawLine* line = nullptr;
  LavaBehaviour* behaviour = nullptr;

  LavaRig() {
    engine::Input::Reset();
    engine::Preferences::Instance().Reset();
    engine::Random::Seed(1);
    world.SetFixedFrameTime(1.0f / 60.0f);
    ORVEX::Manager::UpdateManager::Instance();
    ORVEX::Manager::GameManager::Instance();

    engine::SceneObject* root = world.CreateUnborn("Lava");
    engine::SceneObject* headObj = world.CreateUnborn("Head", &root->GetTransform());
    head = headObj->AddComponent<HeadNode>();
    head->moveSpeed = 3.0f;
    auto* fx = headObj->AddComponent<HeadFX>();
    for (auto* slot : {&fx->fire, &fx->spark, &fx->smoke}) {
      engine::SceneObject* p = world.CreateUnborn("Particles", &headObj->GetTransform());
      auto* ps = p->AddComponent<engine::ParticleSystem>();
      ps->playOnAwake = false;
      *slot = ps;
    }
    engine::SceneObject* powerObj = world.CreateUnborn("PowerLine", &root->GetTransform());
    auto* power = powerObj->AddComponent<engine::LineRenderer>();
    engine::SceneObject* tipObj = world.CreateUnborn("Tip", &root->GetTransform());
    tipObj->AddComponent<engine::WorldText>();
    auto* tip = tipObj->AddComponent<TipUI>();
    root->AddComponent<engine::LineRenderer>();
    line = root->AddComponent<DrawLine>();
    line->powerLine = power;
    line->zoomOut = 1.0f;
    behaviour = root->AddComponent<LavaBehaviour>();
    behaviour->power = 1e9f;  // never fails while measuring
    behaviour->downValue = -1.0f;
    behaviour->interval = 1.0f;
    behaviour->upValue = 10;
    behaviour->tip = tip;
    lava = root->AddComponent<Lava>();
    world.BringToLife({root});
    world.Tick(0);
  }

  // Grows the trail to `points` by turning in every update (the pointer wiggles left and right),
  // then holds the pointer still so later updates only move the newest point.
  void Grow(int points, float powerLine) {
    // What Lava::Initialize does after placing the root at the level's start anchor.
    head->Initialize();
    line->Initialize();
    behaviour->Initialize();
    engine::Input::Push({engine::InputEvent::Type::PointerDown, {100, 100}});
    world.Tick(0);
    lava->GameUpdate();  // the head sees the press
    float x = 100;
    while (line->Trail().Length() < points) {
      x += (line->Trail().Length() % 2) ? 1.0f : -1.0f;
      engine::Input::Push({engine::InputEvent::Type::PointerMove, {x, 100}});
      world.Tick(0);
      lava->GameUpdate();
    }
    behaviour->curPower = powerLine;
    // The press of the last frame stays this frame's press, so the head keeps its reference x.
    engine::Input::Push({engine::InputEvent::Type::PointerDown, {x, 100}});
    world.Tick(0);
    for (int i = 0; i < 4; ++i) lava->GameUpdate();  // warm the buffers at this size
  }
};

// A power line of 20 units (a usual power) over a trail of `points` points.
void BM_LavaUpdate(benchmark::State& state) {
  LavaRig rig;
  rig.Grow(static_cast<int>(state.range(0)), 20.0f);
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) rig.lava->GameUpdate();
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["trail"] = static_cast<double>(rig.line->Trail().Length());
  state.counters["power points"] = static_cast<double>(rig.line->powerLine->PositionCount());
}
BENCHMARK(BM_LavaUpdate)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The worst case: a power line as long as the whole trail, so the cut walks every segment.
void BM_LavaUpdateWholeTrailPowered(benchmark::State& state) {
  LavaRig rig;
  rig.Grow(static_cast<int>(state.range(0)), 1e9f);
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) rig.lava->GameUpdate();
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["power points"] = static_cast<double>(rig.line->powerLine->PositionCount());
}
BENCHMARK(BM_LavaUpdateWholeTrailPowered)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The update that crosses an interval: the only one that builds a string (the height label).
void BM_LavaIntervalStep(benchmark::State& state) {
  LavaRig rig;
  rig.Grow(1000, 20.0f);
  rig.behaviour->interval = 0.0f;  // every update is an interval step
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) rig.lava->GameUpdate();
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_LavaIntervalStep)->Unit(benchmark::kMicrosecond);

}  // namespace
