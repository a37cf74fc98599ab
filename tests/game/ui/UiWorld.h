// A game world with the whole UI for the tests: the UI root "[UI]" (a camera-space canvas looking
// through its child "UICamera") with the coin flight panel under it, the frame dispatcher, the
// state machine, a level list of plain scenes, the overview and the scene manager, and
// optionally the main camera. The first ticks start the managers, which builds the panels.
#pragma once
#include "tests/support/GameTestSupport.h"
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/TimelinePlayer.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UiLayout.h"
#include "game/camera/CameraFollow.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalScene.h"
#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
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

class UiWorld {
 public:
  engine::World world;
  engine::EventSystem events{world};
  engine::CaptureSink log;

  engine::SceneObject* uiRoot = nullptr;
  engine::Camera* uiCamera = nullptr;
  CoinTweenPanel* coins = nullptr;
  GameManager* gm = nullptr;
  SceneManager* sm = nullptr;
  GlobalScene* overview = nullptr;
  CameraFollow* camera = nullptr;

  explicit UiWorld(const Options& o = {}) {
    test_support::ResetRunState(o.keepPreferences);
    engine::SafeArea::Reset();
    engine::Screen::SetSize(o.width, o.height);
    world.SetFixedFrameTime(o.frame);

    BuildUiRoot(o);
    UpdateManager::Instance();
    if (o.startUp) gm = &GameManager::Instance();
    BuildLevels();
    BuildOverview();
    BuildSceneManager();
    if (o.withCamera) BuildCamera();
    Tick(2);
  }

  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(0.0f);
  }
  void TickSeconds(float seconds) { Tick(static_cast<int>(seconds * 64.0f + 0.5f)); }

  // A whole tap (press this frame, release the next) at a screen point.
  void Tap(glm::vec2 at) {
    engine::Input::Push({engine::InputEvent::Type::PointerDown, at});
    Tick();
    engine::Input::Push({engine::InputEvent::Type::PointerUp, at});
    Tick();
  }
  // A tap on the centre of a UI node: "Setting/SettingBtn/MusicBtn".
  void TapNode(const std::string& path) {
    const auto at = engine::ui::ScreenCenterOf(world, "", path);
    ASSERT_TRUE(at.has_value()) << path;
    Tap(*at);
  }

  template <class T>
  T* Panel() {
    return UIManager::Instance().Get<T>();
  }
  GameState State() const { return GameManager::Instance().state; }

  // Every hook ran without raising and nothing was logged as an error.
  void ExpectNoErrors() const {
    test_support::ExpectNoErrors(world, log);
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

  void BuildLevels() {
    auto& assets = engine::Assets::Instance();
    std::string list;
    for (int i = 0; i < 2; ++i) {
      const std::string name = "UiLevel" + std::to_string(i);
      const std::string text = R"({"prefab": {"name": ")" + name + R"(", "position": [)" + std::to_string(i * 100) +
                               R"(, 0, 0], "components": [{"type": "Scene", "playCameraTrans": "#play", "startTrans": "#start"}],
          "children": [{"name": "Start", "id": "start"}, {"name": "Play", "id": "play", "position": [4, 6, -2]}]}})";
      ASSERT_TRUE(assets.LoadPrefabFromText("Levels/" + name, text)) << assets.LastError();
      list += (i ? ", " : "") + std::string("\"asset:Levels/") + name + "\"";
    }
    ASSERT_TRUE(assets.LoadAssetFromText("Data/LevelFactory", R"({"asset": "LevelFactory", "scenes": [)" + list + "]}"))
        << assets.LastError();
  }

  void BuildOverview() {
    engine::SceneObject* root = world.CreateUnborn("Overview");
    engine::SceneObject* global = world.CreateUnborn("GlobalCamera", &root->GetTransform());
    global->GetTransform().SetLocalPosition({0, 30, -30});
    engine::SceneObject* middle = world.CreateUnborn("MiddleCamera", &root->GetTransform());
    middle->GetTransform().SetLocalPosition({2, 15, -15});
    engine::SceneObject* origin = world.CreateUnborn("Origin", &root->GetTransform());
    engine::SceneObject* explode = world.CreateUnborn("Explode", &root->GetTransform());
    explode->SetActive(false);
    auto* director = root->AddComponent<engine::TimelinePlayer>();
    director->playOnAwake = false;
    overview = root->AddComponent<GlobalScene>();
    overview->globalCameraTrans = global;
    overview->middleCameraTrans = middle;
    overview->origin = origin;
    overview->explode = explode;
    world.BringToLife({root});
  }

  void BuildSceneManager() {
    engine::SceneObject* o = world.CreateUnborn("[SceneManager]");
    sm = o->AddComponent<SceneManager>();
    sm->globalScene = overview;
    world.BringToLife({o});
  }

  void BuildCamera() {
    engine::SceneObject* o = world.CreateUnborn("Main Camera");
    o->SetTag("MainCamera");
    o->AddComponent<engine::Camera>();
    camera = o->AddComponent<CameraFollow>();
    camera->target = overview->origin;
    world.BringToLife({o});
  }
};

}  // namespace uiworld
