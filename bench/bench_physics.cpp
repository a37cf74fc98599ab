// Cost of the physics step in a level of 500 obstacle triggers with the lava head moving through
// it (must not allocate), of a trigger leaving and joining while the head touches it (as a stone
// does when eaten and brought back; must not allocate once warm), and of closest-point queries
// against those obstacles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "support/CountingAllocator.h"

namespace {
using namespace engine;

class ContactCounter : public Component {
 public:
  int contacts = 0;
  int ends = 0;

 protected:
  void OnContactBegin(Collider&) override { ++contacts; }
  void OnContactEnd(Collider&) override { ++ends; }
};

constexpr int kObstacles = 500;
constexpr float kSpacing = 2.0f;  // along z, the direction the head runs
constexpr float kLevelLength = kObstacles * kSpacing;

// A level strip: stones (boxes), rocks (8-point hulls), orbs (spheres) and wide lava pools that
// overlap their neighbours, all triggers under one level root, scattered over five lanes.
struct Level {
  World world;
  SceneObject* head = nullptr;
  ContactCounter* counter = nullptr;
  std::vector<Collider*> obstacles;

  Level() {
    world.SetFixedFrameTime(Time::kFixedDeltaTime);
    Physics::Instance().Attach(world);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    SceneObject* root = world.CreateObject("level");
    for (int i = 0; i < kObstacles; ++i) {
      SceneObject* o = world.CreateObject("obstacle", &root->GetTransform());
      o->GetTransform().SetLocalPosition({std::round(u(rng) * 2.0f) * 1.5f, 0.0f, i * kSpacing});
      o->GetTransform().SetLocalEulerAngles({0.0f, u(rng) * 180.0f, 0.0f});
      Collider* c = nullptr;
      switch (i % 10) {
        case 0: case 1: case 2: case 3: {
          auto* b = o->AddComponent<BoxCollider>();
          b->size = {0.8f + 0.3f * u(rng), 0.8f, 0.8f + 0.3f * u(rng)};
          c = b;
          break;
        }
        case 4: case 5: case 6: {
          auto* m = o->AddComponent<MeshCollider>();
          for (int k = 0; k < 8; ++k) {
            m->points.push_back(0.5f * u(rng));
            m->points.push_back(0.5f * u(rng));
            m->points.push_back(0.5f * u(rng));
          }
          c = m;
          break;
        }
        case 7: case 8:
          c = o->AddComponent<SphereCollider>();
          break;
        default: {
          auto* pool = o->AddComponent<BoxCollider>();
          pool->size = {6.0f, 0.1f, 5.0f};  // overlaps the obstacles next to it
          c = pool;
        }
      }
      c->isTrigger = true;
      obstacles.push_back(c);
    }
    head = world.CreateObject("head");
    head->SetLayer(6);
    head->AddComponent<SphereCollider>()->radius = 0.3f;
    counter = head->AddComponent<ContactCounter>();
  }

  // The head's place at step `n`: running forward and weaving across the lanes.
  void MoveHead(long n) {
    const float z = std::fmod(n * 0.2f, kLevelLength);
    head->GetTransform().SetPosition({3.0f * std::sin(n * 0.05f), 0.0f, z});
  }
};

void BM_FixedStep500Obstacles(benchmark::State& state) {
  Level level;
  Physics& physics = Physics::Instance();
  long n = 0;
  // One full run through the level first: every buffer reaches its working size.
  for (; n < static_cast<long>(kLevelLength / 0.2f) + 10; ++n) {
    level.MoveHead(n);
    physics.OnPhysicsStep(level.world);
  }
  const int before = level.counter->contacts;
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    level.MoveHead(n++);
    physics.OnPhysicsStep(level.world);
  }
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(level.counter->contacts - before), benchmark::Counter::kAvgIterations);
  state.counters["colliders"] = static_cast<double>(physics.ColliderCount(level.world));
}
BENCHMARK(BM_FixedStep500Obstacles);

// The same step when nothing moves at all: the floor cost of watching 500 transforms.
void BM_FixedStepIdle(benchmark::State& state) {
  Level level;
  Physics& physics = Physics::Instance();
  level.MoveHead(0);
  for (int i = 0; i < 3; ++i) physics.OnPhysicsStep(level.world);
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) physics.OnPhysicsStep(level.world);
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_FixedStepIdle);

// A trigger the head is inside switched off (its contact ends at once) and on again (it begins at
// the next step), once per iteration.
void BM_TriggerOffAndOnWhileTouching(benchmark::State& state) {
  Level level;
  Physics& physics = Physics::Instance();
  Collider& stone = *level.obstacles[0];
  level.head->GetTransform().SetPosition(stone.GetTransform().Position());
  for (int i = 0; i < 3; ++i) {
    stone.SetEnabled(false);
    stone.SetEnabled(true);
    physics.OnPhysicsStep(level.world);
  }
  const int before = level.counter->ends;
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    stone.SetEnabled(false);
    stone.SetEnabled(true);
    physics.OnPhysicsStep(level.world);
  }
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["ends/iter"] =
      benchmark::Counter(static_cast<double>(level.counter->ends - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TriggerOffAndOnWhileTouching);

void BM_ClosestPoint10000(benchmark::State& state) {
  Level level;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<glm::vec3> queries;
  for (int i = 0; i < 10000; ++i) queries.push_back({u(rng) * 4.0f, u(rng), (u(rng) * 0.5f + 0.5f) * kLevelLength});
  for (Collider* c : level.obstacles) benchmark::DoNotOptimize(c->ClosestPoint({0, 0, 0}));  // mesh points read once
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    glm::vec3 sum(0.0f);
    for (int i = 0; i < 10000; ++i) {
      const Collider& c = *level.obstacles[static_cast<size_t>(i) % level.obstacles.size()];
      sum += Physics::ClosestPoint(c, queries[static_cast<size_t>(i)]);
    }
    benchmark::DoNotOptimize(sum);
  }
  EMBER_COUNT_ALLOCS_END(state);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ClosestPoint10000)->Unit(benchmark::kMicrosecond);

}  // namespace
