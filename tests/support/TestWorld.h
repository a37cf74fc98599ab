// The game world the game's tests build, in one place: the parts every such world has (level
// list, overview, scene manager, main camera) and the ways a test drives it (frames, presses,
// taps, the no-errors check). GameWorld (tests/game/scenes) adds the lava and small panel
// layouts; UiWorld (tests/game/ui) adds the whole UI root with the coin panel.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/TimelinePlayer.h"
#include "engine/ui/UiLayout.h"
#include "game/camera/CameraFollow.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalScene.h"
#include "game/core/SceneManager.h"
#include "tests/support/GameTestSupport.h"

namespace test_support {

// The level templates of a test world: each holds a Scene with its start and play anchors and
// the extra children given here.
struct LevelList {
  std::string prefix = "Level";  // "Level0", "Level1", ...
  int count = 3;
  std::optional<glm::vec3> playRotation;  // Euler angles of the play anchor
  std::vector<std::string> children;      // JSON objects added under every template
};

// The overview: camera anchors, the origin and explosion objects, and its timeline. With a
// whole explosion, the timeline runs two seconds and ends with the end-of-explosion signal,
// and one particle system belongs to the sequence.
struct OverviewSpec {
  bool wholeExplosion = false;
};

class TestWorld {
 public:
  engine::World world;
  engine::CaptureSink log;

  ORVEX::Manager::SceneManager* sm = nullptr;
  GlobalScene* overview = nullptr;
  engine::SceneObject* overviewGlobal = nullptr;
  engine::SceneObject* overviewMiddle = nullptr;
  engine::TimelinePlayer* director = nullptr;
  CameraFollow* camera = nullptr;

  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(0.0f);
  }
  // Frames of the 1/64 s the test worlds run at.
  void TickSeconds(float seconds) { Tick(static_cast<int>(seconds * 64.0f + 0.5f)); }
  // Ticks until `done` holds (at most `limit` frames); answers the frames it took, -1 if never.
  template <class F>
  int TickUntil(F done, int limit = 2000) {
    for (int i = 1; i <= limit; ++i) {
      Tick();
      if (done()) return i;
    }
    return -1;
  }

  static void Press(glm::vec2 at) { engine::Input::Push({engine::InputEvent::Type::PointerDown, at}); }
  static void MoveTo(glm::vec2 at) { engine::Input::Push({engine::InputEvent::Type::PointerMove, at}); }
  static void Release(glm::vec2 at) { engine::Input::Push({engine::InputEvent::Type::PointerUp, at}); }
  // A whole tap (press this frame, release the next) at a screen point.
  void Tap(glm::vec2 at) {
    Press(at);
    Tick();
    Release(at);
    Tick();
  }
  // A tap on the centre of a UI node: "Setting/SettingBtn/MusicBtn".
  void TapNode(const std::string& path) {
    const auto at = engine::ui::ScreenCenterOf(world, "", path);
    ASSERT_TRUE(at.has_value()) << path;
    Tap(*at);
  }

  GameState State() const { return ORVEX::Manager::GameManager::Instance().state; }

  // Every hook ran without raising and nothing was logged as an error.
  void ExpectNoErrors() const { test_support::ExpectNoErrors(world, log); }

 protected:
  void BuildLevels(const LevelList& l) {
    auto& assets = engine::Assets::Instance();
    std::string list;
    for (int i = 0; i < l.count; ++i) {
      const std::string name = l.prefix + std::to_string(i);
      std::string children = R"({"name": "Start", "id": "start", "position": [0, 0, 0]},
             {"name": "Play", "id": "play", "position": [4, 6, -2])";
      if (l.playRotation)
        children += R"(, "rotation": [)" + std::to_string(l.playRotation->x) + "," + std::to_string(l.playRotation->y) + "," +
                    std::to_string(l.playRotation->z) + "]";
      children += "}";
      for (const auto& c : l.children) children += "," + c;
      const std::string text = R"({"prefab": {"name": ")" + name + R"(", "position": [)" + std::to_string(i * 100) +
                               R"(, 0, 0], "components": [{"type": "Scene", "playCameraTrans": "#play", "startTrans": "#start"}],
                               "children": [)" + children + "]}}";
      ASSERT_TRUE(assets.LoadPrefabFromText("Levels/" + name, text)) << assets.LastError();
      list += (i ? ", " : "") + std::string("\"asset:Levels/") + name + "\"";
    }
    ASSERT_TRUE(assets.LoadAssetFromText("Data/LevelFactory", R"({"asset": "LevelFactory", "scenes": [)" + list + "]}"))
        << assets.LastError();
  }

  void BuildOverview(const OverviewSpec& spec) {
    engine::SceneObject* root = world.CreateUnborn("Overview");
    overviewGlobal = world.CreateUnborn("GlobalCamera", &root->GetTransform());
    overviewGlobal->GetTransform().SetLocalPosition({0, 30, -30});
    overviewMiddle = world.CreateUnborn("MiddleCamera", &root->GetTransform());
    overviewMiddle->GetTransform().SetLocalPosition({2, 15, -15});
    engine::SceneObject* origin = world.CreateUnborn("Origin", &root->GetTransform());
    engine::SceneObject* explode = world.CreateUnborn("Explode", &root->GetTransform());
    explode->SetActive(false);
    engine::ParticleSystem* burst = nullptr;
    if (spec.wholeExplosion) {
      overviewGlobal->GetTransform().SetLocalEulerAngles({40, 0, 0});
      burst = world.CreateUnborn("Burst", &root->GetTransform())->AddComponent<engine::ParticleSystem>();
      burst->playOnAwake = false;
    }
    director = root->AddComponent<engine::TimelinePlayer>();
    director->playOnAwake = false;
    if (spec.wholeExplosion) {
      director->duration = 2.0f;
      director->signalName = GlobalScene::kEndExplodeSignal;
    }
    overview = root->AddComponent<GlobalScene>();
    overview->globalCameraTrans = overviewGlobal;
    overview->middleCameraTrans = overviewMiddle;
    overview->origin = origin;
    overview->explode = explode;
    if (burst) overview->particles = {burst};
    world.BringToLife({root});
  }

  void BuildSceneManager() {
    engine::SceneObject* o = world.CreateUnborn("[SceneManager]");
    sm = o->AddComponent<ORVEX::Manager::SceneManager>();
    sm->globalScene = overview;
    world.BringToLife({o});
  }

  // The main camera following `target`; `lerpSpeed` when given.
  void BuildCamera(engine::SceneObject* target, std::optional<float> lerpSpeed = std::nullopt) {
    engine::SceneObject* o = world.CreateUnborn("Main Camera");
    o->SetTag("MainCamera");
    o->AddComponent<engine::Camera>();
    camera = o->AddComponent<CameraFollow>();
    camera->target = target;
    if (lerpSpeed) camera->lerpSpeed = *lerpSpeed;
    world.BringToLife({o});
  }
};

}  // namespace test_support
