// The coin flight: a world frame with a burst of 20 coins in the air, and a whole burst from its
// start to the last fade with the coins reused from the pool. Each reports heap allocations per
// iteration (a frame in flight allocates nothing; a burst allocates its arrival callbacks).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/coins/CoinTween.h"
#include "game/ui/coins/CoinTweenPanel.h"
#include "support/CountingAllocator.h"

namespace {

struct CoinWorld {
  engine::World world;
  CoinTweenPanel* panel = nullptr;
  engine::Transform* target = nullptr;

  CoinWorld() {
    engine::Screen::SetSize(1080, 1920);
    engine::Assets::Instance().SetRoot(std::string(EMBER_SOURCE_DIR) + "/Assets");
    world.SetFixedFrameTime(1.0f / 60.0f);
    engine::SceneObject* root = world.CreateUnborn("[UI]");
    root->AddComponent<engine::RectTransform>();
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
    engine::SceneObject* cam = world.CreateUnborn("UICamera", &root->GetTransform());
    canvas->worldCamera = cam->AddComponent<engine::Camera>();
    world.BringToLife({root});
    engine::SceneObject* prefab = engine::Assets::Instance().LoadPrefab("Prefab/CoinPanel");
    panel = world.Instantiate(*prefab, &root->GetTransform())->GetComponent<CoinTweenPanel>();
    engine::SceneObject* t = world.CreateObject("Target", &root->GetTransform());
    t->AddComponent<engine::RectTransform>()->SetAnchoredPosition({400.0f, 800.0f});
    target = &t->GetTransform();
    world.Tick(0.0f);
  }
  bool AnyActive() const {
    for (const auto& c : panel->coinTweens())
      if (c && c->GameObject().ActiveSelf()) return true;
    return false;
  }
};

void BM_CoinBurstInFlightFrame(benchmark::State& state) {
  CoinWorld w;
  // A flight that never ends: every frame moves all 20 coins along their curves.
  w.panel->ShowCoins(glm::vec2(-170.0f, 0.0f), w.target, 50, 1, nullptr, 1e6f);
  w.world.Tick(0.0f);
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) w.world.Tick(0.0f);
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_CoinBurstInFlightFrame);

void BM_CoinBurstWholeFlightReused(benchmark::State& state) {
  CoinWorld w;
  int paid = 0;
  auto burst = [&] {
    w.panel->ShowCoins(glm::vec2(-170.0f, 0.0f), w.target, 50, 1, [&paid] { ++paid; }, 1.0f);
    while (w.AnyActive()) w.world.Tick(0.0f);
  };
  burst();  // the pool and the pop drivers exist from here on
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) burst();
  EMBER_COUNT_ALLOCS_END(state);
  benchmark::DoNotOptimize(paid);
  state.counters["coins"] = static_cast<double>(w.panel->coinTweens().size());
}
BENCHMARK(BM_CoinBurstWholeFlightReused)->Unit(benchmark::kMillisecond);

}  // namespace
