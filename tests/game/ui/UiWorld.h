// A game world with the whole UI for the tests: the UI root "[UI]" (a camera-space canvas looking
// through its child "UICamera") with the coin flight panel under it, the frame dispatcher, the
// state machine, a level list of plain scenes, the overview and the scene manager, and
// optionally the main camera. The first ticks start the managers, which builds the panels.
#pragma once
#include "tests/support/TestWorld.h"

#include "engine/core/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/core/Scene.h"
#include "game/core/UpdateManager.h"
#include "game/framework/Extend.h"
#include "game/ui/UI.h"
#include "game/ui/UIManager.h"
#include "game/ui/coins/CoinTweenPanel.h"
#include "game/ui/panels/CoinUI.h"

namespace uiworld {

using ORVEX::Manager::GameManager;
using ORVEX::Manager::LevelManager;
using ORVEX::Manager::MoneyManager;
using ORVEX::Manager::SceneManager;
using ORVEX::Manager::UpdateManager;
using ORVEX::UIFramework::UIManager;

struct Options {
  int width = 1080;
  int height = 1920;
  bool keepPreferences = false;  // a restart: the saved values of the previous run stay
  bool withCamera = false;       // the main camera with its follow and transitions
  bool startUp = true;           // false: no GameManager, so nothing builds the panels
  engine::CanvasRenderMode renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
  float frame = 1.0f / 64.0f;    // exact in binary, so timer sums are exact
};

using test_support::SourceAssets;

class UiWorld : public test_support::TestWorld {
 public:
  engine::EventSystem events{world};

  engine::SceneObject* uiRoot = nullptr;
  engine::Camera* uiCamera = nullptr;
  CoinTweenPanel* coins = nullptr;
  GameManager* gm = nullptr;

  explicit UiWorld(const Options& o = {}) {
    test_support::ResetRunState(o.keepPreferences);
    engine::SafeArea::Reset();
    engine::Screen::SetSize(o.width, o.height);
    world.SetFixedFrameTime(o.frame);

    BuildUiRoot(o);
    UpdateManager::Instance();
    if (o.startUp) gm = &GameManager::Instance();
    BuildLevels({.prefix = "UiLevel", .count = 2});
    BuildOverview({});
    BuildSceneManager();
    if (o.withCamera) BuildCamera(overview->origin.Get());
    Tick(2);
  }

  template <class T>
  T* Panel() {
    return UIManager::Instance().Get<T>();
  }

 private:
  void BuildUiRoot(const Options& o) {
    uiRoot = world.CreateUnborn("[UI]");
    uiRoot->AddComponent<engine::RectTransform>();
    auto* canvas = uiRoot->AddComponent<engine::Canvas>();
    canvas->renderMode = o.renderMode;
    engine::SceneObject* camObj = world.CreateUnborn("UICamera", &uiRoot->GetTransform());
    uiCamera = camObj->AddComponent<engine::Camera>();
    if (o.renderMode == engine::CanvasRenderMode::ScreenSpaceCamera) canvas->worldCamera = uiCamera;
    world.BringToLife({uiRoot});
    engine::SceneObject* panel = engine::Assets::Instance().LoadPrefab("Prefab/CoinPanel");
    ASSERT_NE(panel, nullptr) << engine::Assets::Instance().LastError();
    engine::SceneObject* copy = world.Instantiate(*panel, &uiRoot->GetTransform());
    coins = copy->GetComponent<CoinTweenPanel>();
  }
};

}  // namespace uiworld
