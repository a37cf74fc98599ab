// A small but whole game world for the tests: frame dispatcher, state machine, scene manager with
// a level list built from text, the overview, the lava stream and the main camera. Every level
// template holds a start anchor, a play anchor and the obstacles given to the builder.
#pragma once
#include "tests/support/TestWorld.h"

#include <charconv>

#include "engine/physics/Colliders.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LevelFactory.h"
#include "game/core/LevelManager.h"
#include "game/core/Scene.h"
#include "game/core/UpdateManager.h"
#include "game/framework/ObjectPool.h"
#include "game/lava/DrawLine.h"
#include "game/lava/HeadFX.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/obstacles/Layer.h"
#include "game/ui/UIManager.h"
#include "game/ui/panels/CompletePanel.h"
#include "game/ui/panels/FailPanel.h"
#include "game/ui/panels/PlayPanel.h"
#include "game/ui/panels/SettingPanel.h"
#include "game/ui/panels/TipUI.h"

namespace gameworld {

using ORVEX::Manager::GameManager;
using ORVEX::Manager::LevelManager;
using ORVEX::Manager::ObjectPool;
using ORVEX::Manager::SceneManager;
using ORVEX::Manager::UpdateManager;
using ORVEX::UIFramework::CompletePanel;
using ORVEX::UIFramework::FailPanel;
using ORVEX::UIFramework::PlayPanel;
using ORVEX::UIFramework::SettingPanel;
using ORVEX::UIFramework::UIManager;

// A trigger cube of side 1 around its object's origin, for obstacle entries.
inline const char* kCubePoints =
    "[-0.5,-0.5,-0.5, 0.5,-0.5,-0.5, -0.5,0.5,-0.5, 0.5,0.5,-0.5,"
    " -0.5,-0.5,0.5, 0.5,-0.5,0.5, -0.5,0.5,0.5, 0.5,0.5,0.5]";

// A float as JSON, exactly (std::to_string keeps only six decimals).
inline std::string JsonNumber(float v) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

inline std::string Stone(const std::string& name, glm::vec3 at, float power) {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
         std::to_string(at.z) + R"(], "components": [
      {"type": "MeshCollider", "isTrigger": true, "points": )" + kCubePoints + R"(},
      {"type": "MeshRenderer", "mesh": "rock", "material": "asset:Materials/TestStone"},
      {"type": "StoneObject", "power": )" + JsonNumber(power) + R"(, "oriMat": "asset:Materials/TestStone",
       "tarMat": "asset:Materials/TestStoneHot"}]})";
}

inline std::string Obstacle(const std::string& name, glm::vec3 at, const std::string& component) {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
         std::to_string(at.z) + R"(], "components": [
      {"type": "MeshCollider", "isTrigger": true, "points": )" + kCubePoints + R"(}, )" + component + "]}";
}

struct Options {
  int levels = 3;
  // Children (JSON objects) of every level template.
  std::vector<std::string> obstacles;
  bool withCamera = true;
  float frame = 1.0f / 64.0f;  // exact in binary, so tween and timer sums are exact
};

class GameWorld : public test_support::TestWorld {
 public:
  UpdateManager* updates = nullptr;
  GameManager* gm = nullptr;
  Lava* lava = nullptr;
  HeadNode* head = nullptr;
  HeadFX* fx = nullptr;
  LavaBehaviour* behaviour = nullptr;
  DrawLine* line = nullptr;
  TipUI* tip = nullptr;
  engine::SphereCollider* headCollider = nullptr;

  explicit GameWorld(const Options& o = {}) {
    test_support::ResetRunState();
    world.SetFixedFrameTime(o.frame);

    BuildUi();
    updates = &UpdateManager::Instance();
    gm = &GameManager::Instance();
    BuildLevels(o);
    BuildOverview({.wholeExplosion = true});
    BuildSceneManager();
    BuildLava();
    if (o.withCamera) BuildCamera(&head->GameObject(), 4.0f);
    // First frame: the managers start and the first level is placed; second: its obstacles start.
    Tick(2);
  }

  Scene* CurrentScene() const { return sm->Scene(); }
  engine::SceneObject* Find(const std::string& path) const {
    engine::Transform* t = sm->Scene()->GetTransform().Find(path);
    return t ? &t->Object() : nullptr;
  }
  // The text of the UI node at `path` below the UI root ("" when there is none).
  std::string UiText(const std::string& path) const {
    engine::SceneObject* root = world.Find("[UI]");
    engine::Transform* t = root ? root->GetTransform().Find(path) : nullptr;
    auto* text = t ? t->Object().GetComponent<engine::Text>() : nullptr;
    return text ? text->text : std::string();
  }

  // The pool parent "[ObjectPool]/<name>", or nullptr when that pool has not been made.
  engine::SceneObject* PoolParent(const std::string& name) const {
    engine::SceneObject* root = world.FindIncludingInactive("[ObjectPool]");
    if (!root) return nullptr;
    engine::Transform* t = root->GetTransform().Find(name);
    return t ? &t->Object() : nullptr;
  }
  int Parked(const std::string& name) const {
    engine::SceneObject* p = PoolParent(name);
    return p ? p->GetTransform().ChildCount() : 0;
  }

  // Every hook ran without raising; the errors are printed when one did.
  void ExpectNoFailures() const { ExpectNoErrors(); }

  // Puts the head (and with it the lava's collider) at a world position.
  void PlaceHead(glm::vec3 at) { head->GetTransform().SetPosition(at); }

 private:
  // The UI root and small layouts of the four panels: only the controls these tests look at.
  void BuildUi() {
    engine::SceneObject* root = world.CreateObject("[UI]");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
    auto& assets = engine::Assets::Instance();
    const char* const layouts[][2] = {
        {"UI/Play", R"({"prefab": {"name": "Play", "components": [{"type": "RectTransform"}], "children": [
            {"name": "TapText", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "TAP"}]}]}})"},
        {"UI/Setting", R"({"prefab": {"name": "Setting", "components": [{"type": "RectTransform"}], "children": [
            {"name": "SettingBtn", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}})"},
        {"UI/Complete", R"({"prefab": {"name": "Complete", "components": [{"type": "RectTransform"}]}})"},
        {"UI/Fail", R"({"prefab": {"name": "Fail", "components": [{"type": "RectTransform"}], "children": [
            {"name": "FailBtn", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
            {"name": "Reason", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}})"},
    };
    for (const auto& l : layouts) ASSERT_TRUE(assets.LoadPrefabFromText(l[0], l[1])) << assets.LastError();
  }

  void BuildLevels(const Options& o) {
    auto& assets = engine::Assets::Instance();
    ASSERT_TRUE(assets.LoadAssetFromText("Materials/TestStone", R"({"asset": "Material", "color": "#707070"})"));
    ASSERT_TRUE(assets.LoadAssetFromText("Materials/TestStoneHot", R"({"asset": "Material", "color": "#FF6020"})"));
    TestWorld::BuildLevels({.prefix = "Level", .count = o.levels, .playRotation = glm::vec3(35, -90, 0), .children = o.obstacles});
  }

  void BuildLava() {
    engine::SceneObject* root = world.CreateUnborn("Lava");
    engine::SceneObject* headObj = world.CreateUnborn("Head", &root->GetTransform());
    headObj->SetLayer(Layer::Lava);
    auto particles = [&](const char* name) {
      engine::SceneObject* p = world.CreateUnborn(name, &headObj->GetTransform());
      auto* ps = p->AddComponent<engine::ParticleSystem>();
      ps->playOnAwake = false;
      return ps;
    };
    head = headObj->AddComponent<HeadNode>();
    head->moveSpeed = 2.0f;
    fx = headObj->AddComponent<HeadFX>();
    fx->fire = particles("Fire");
    fx->spark = particles("Spark");
    fx->smoke = particles("Smoke");
    headCollider = headObj->AddComponent<engine::SphereCollider>();
    headCollider->radius = 0.3f;

    engine::SceneObject* powerObj = world.CreateUnborn("PowerLine", &root->GetTransform());
    auto* powerRenderer = powerObj->AddComponent<engine::LineRenderer>();
    engine::SceneObject* tipObj = world.CreateUnborn("Tip", &root->GetTransform());
    tipObj->AddComponent<engine::WorldText>()->text = "start";
    tip = tipObj->AddComponent<TipUI>();

    root->AddComponent<engine::LineRenderer>();
    line = root->AddComponent<DrawLine>();
    line->powerLine = powerRenderer;
    line->zoomOut = 1.0f;
    line->curve = engine::Curve({{0.0f, 0.2f}, {1.0f, 1.0f}});
    behaviour = root->AddComponent<LavaBehaviour>();
    behaviour->power = 10.0f;
    behaviour->downValue = -1.0f;
    behaviour->interval = 1.0f;
    behaviour->upValue = 10;
    behaviour->tip = tip;
    lava = root->AddComponent<Lava>();
    world.BringToLife({root});
  }
};

inline void ExpectVec(const glm::vec3& got, const glm::vec3& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace gameworld
