// Cost of the UI per frame on a game-sized screen: the layout pass with the event system while a
// finger holds a button, collecting the drawables, and writing them into a render list, with heap
// allocations per iteration (all must be 0 once warm).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/core/Input.h"
#include "engine/render/backend/RenderList.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiLayout.h"
#include "support/CountingAllocator.h"

namespace {
using namespace engine;

SceneObject* Node(World& w, SceneObject* parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  SceneObject* o = w.CreateObject(name, &parent->GetTransform());
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  return o;
}

// A heads-up display like the game's: a top bar with coins and level, a settings gear with two
// toggles, a tip with bouncing letters, and `panels` reward panels of a backdrop, a title and
// three buttons each (hidden ones are still laid out). About 8 + 6 * panels nodes.
struct Hud {
  World world;
  EventSystem events{world};
  std::vector<ui::UiDrawable> drawables;
  RenderList list;

  explicit Hud(int panels) {
    Screen::SetSize(1080, 1920);
    world.SetFixedFrameTime(1.0f / 60.0f);
    SceneObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    SceneObject* bar = Node(world, root, "TopBar", {0.5f, 1}, {0, -20}, {1000, 120});
    bar->AddComponent<Image>()->shape = ImageShape::RoundedRect;
    Node(world, bar, "Coin", {0, 0.5f}, {60, 0}, {80, 80})->AddComponent<Image>()->shape = ImageShape::Coin;
    Node(world, bar, "CoinText", {0, 0.5f}, {120, 0}, {300, 80})->AddComponent<Text>()->text = "1250";
    Node(world, bar, "Level", {0.5f, 0.5f}, {0, 0}, {300, 80})->AddComponent<Text>()->text = "LEVEL 12";
    SceneObject* gear = Node(world, root, "SettingBtn", {1, 1}, {-20, -160}, {120, 120});
    gear->AddComponent<Image>()->shape = ImageShape::Gear;
    gear->AddComponent<Button>();
    for (const char* t : {"Vibration", "Music"}) {
      SceneObject* toggle = Node(world, gear, t, {0.5f, 0}, {0, -80}, {100, 100});
      toggle->AddComponent<Image>()->shape = ImageShape::Circle;
      toggle->AddComponent<Button>();
    }
    SceneObject* tip = Node(world, root, "Tip", {0.5f, 0}, {0, 300}, {800, 120});
    tip->AddComponent<Text>();
    tip->AddComponent<AnimatedText>()->ShowText("<bounce>TAP TO PLAY</bounce>");
    for (int p = 0; p < panels; ++p) {
      SceneObject* panel = Node(world, root, "Panel", {0.5f, 0.5f}, {0, 0}, {900, 1200});
      panel->AddComponent<Image>()->color = {0, 0, 0, 0.6f};
      panel->AddComponent<CanvasGroup>();
      Node(world, panel, "Title", {0.5f, 1}, {0, -100}, {800, 150})->AddComponent<Text>()->text = "<b>GREAT</b>";
      for (int b = 0; b < 3; ++b) {
        SceneObject* btn = Node(world, panel, "Button", {0.5f, 0}, {static_cast<float>(b - 1) * 280, 150}, {250, 120});
        btn->AddComponent<Image>()->shape = ImageShape::RoundedRect;
        btn->AddComponent<Button>()->AddListener([] {});
        Node(world, btn, "Label", {0.5f, 0.5f}, {0, 0}, {250, 120})->AddComponent<Text>()->text = "OK";
      }
      if (p > 0) panel->SetActive(false);
    }
    // A finger down on the gear, held for the whole run: hit-tested every frame.
    Input::Reset();
    Input::Push({InputEvent::Type::PointerDown, {1080 - 80, 1920 - 220}});
    for (int i = 0; i < 3; ++i) Frame();
  }
  ~Hud() { Input::Reset(); }
  void Frame() {
    world.Tick(1.0f / 60.0f);
    ui::CollectDrawables(world, drawables);
  }
};

// One frame of the world with the UI: layout and pointer (event system), letters of the animated
// tip, then the drawables collected.
void BM_UiFrame(benchmark::State& state) {
  Hud hud(static_cast<int>(state.range(0)));
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) hud.Frame();
  EMBER_COUNT_ALLOCS_END(state);
  state.counters["drawables"] = static_cast<double>(hud.drawables.size());
}
BENCHMARK(BM_UiFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// The drawables alone (layout included), as the renderer asks for them.
void BM_CollectDrawables(benchmark::State& state) {
  Hud hud(static_cast<int>(state.range(0)));
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    ui::CollectDrawables(hud.world, hud.drawables);
    benchmark::DoNotOptimize(hud.drawables.data());
  }
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_CollectDrawables)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// The drawables written into a reused render list.
void BM_AppendToRenderList(benchmark::State& state) {
  Hud hud(static_cast<int>(state.range(0)));
  hud.list.Clear();
  ui::AppendToRenderList(hud.world, hud.list);  // warm the list's storage
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    hud.list.Clear();
    ui::AppendToRenderList(hud.world, hud.list);
    benchmark::DoNotOptimize(hud.list.uiQuads.data());
  }
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_AppendToRenderList)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
