// The game's start: the UI built by the state machine's start, the screen adaptation of
// near-square screens, the resource loading, the analytics starter and the persistent holder,
// and a main scene whose coin panel ends on top of the panels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "../ui/UiWorld.h"
#include "engine/services/Analytics.h"
#include "game/core/EnvironmentManager.h"
#include "game/core/GAInitializer.h"
#include "game/core/SaveExtend.h"
#include "game/ui/panels/CompletePanel.h"
#include "game/ui/panels/PlayPanel.h"
#include "tests/support/TempFiles.h"

using uiworld::Options;
using uiworld::UiWorld;

namespace {

const std::string kAdapted = "<color=#00FF00><size=20>UI适配</size></color>";

engine::Transform& RewardCard(UiWorld& w) {
  return *w.Panel<ORVEX::UIFramework::CompletePanel>()->gameObject()->GetTransform().Find("@CompleteImg");
}

TEST(StartUp, NearSquareScreensScaleTheMatchableUiDown) {
  const struct {
    int w, h;
    bool adapted;
  } cases[] = {{1080, 1350, true}, {1200, 1500, true}, {1536, 2048, true}, {1080, 1920, false},
               {1080, 2160, false}, {1080, 1944, false}};
  for (const auto& c : cases) {
    Options o;
    o.width = c.w;
    o.height = c.h;
    UiWorld w(o);
    const float s = c.adapted ? 0.8f : 1.0f;
    EXPECT_EQ(RewardCard(w).LocalScale(), glm::vec3(s)) << c.w << "x" << c.h;
    EXPECT_EQ(w.log.Count(kAdapted), c.adapted ? 1 : 0) << c.w << "x" << c.h;
    // Only the reward card: the other panels keep their size.
    EXPECT_EQ(w.Panel<ORVEX::UIFramework::PlayPanel>()->gameObject()->GetTransform().LocalScale(), glm::vec3(1.0f));
    w.ExpectNoErrors();
  }
}

TEST(StartUp, NothingRegisteredForLoadingIsOnlyLogged) {
  UiWorld w;
  EXPECT_EQ(w.log.Count("无加载项"), 1);
}

class AnalyticsStart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test_support::MakeTempDir("analytics-start");
    engine::Application::SetPersistentDataPath(dir.string());
    engine::Preferences::Instance().Reset();
  }
  void TearDown() override {
    engine::Analytics::Instance().Reset();
    std::filesystem::remove_all(dir);
  }
  // One start of the game on this device.
  int Start() {
    engine::Analytics::Instance().Reset();
    engine::World world;
    world.CreateObject("GA")->AddComponent<GAInitializer>();
    world.Tick(1.0f / 60.0f);
    EXPECT_TRUE(engine::Analytics::Instance().Initialized());
    int tags = 0;
    for (const std::string& line : engine::Analytics::Instance().Lines())
      if (line.find("custom_dimension_01") != std::string::npos && line.find("\"new_user_tag\"") != std::string::npos)
        ++tags;
    return tags;
  }
  std::filesystem::path dir;
};

TEST_F(AnalyticsStart, OnlyTheFirstStartOnADeviceTagsANewUser) {
  EXPECT_EQ(Start(), 1);
  EXPECT_EQ(SaveExtend::GetInt("FirstInitGAPrefKey", 0), 1);
  EXPECT_EQ(engine::Analytics::Instance().Path(), (dir / "analytics.jsonl").string());
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(Start(), 0);
}

// The analytics starter's start hook, called on its own so a test can stop where a kill would.
struct StartHookOnly : GAInitializer {
  using GAInitializer::OnStart;
};

TEST_F(AnalyticsStart, TheFirstStartMarkIsOnDiskBeforeTheTagIsSentSoAKillCannotSendItTwice) {
  engine::Preferences& prefs = engine::Preferences::Instance();
  ASSERT_TRUE(prefs.Open(dir.string()));
  {
    engine::World world;
    engine::Analytics::Instance().Reset();
    world.CreateObject("GA")->AddComponent<StartHookOnly>()->OnStart();
    // Killed here: no frame has ended, nothing else was saved. The tag went out...
    EXPECT_NE(test_support::ReadFile((dir / "analytics.jsonl").string()).find("new_user_tag"), std::string::npos);
  }
  // ...and the next start reads the mark from the file, so it does not tag again.
  prefs.Reset();
  ASSERT_TRUE(prefs.Open(dir.string()));
  EXPECT_EQ(prefs.GetInt("FirstInitGAPrefKey", 0), 1);
  EXPECT_EQ(Start(), 0);
  prefs.Reset();
}

TEST(EnvironmentManager, KeepsItsObjectAndChildrenAcrossSceneLoads) {
  engine::World world;
  engine::SceneObject* env = world.CreateObject("Environment");
  engine::SceneObject* light = world.CreateObject("Light", &env->GetTransform());
  env->AddComponent<ORVEX::Manager::EnvironmentManager>();
  engine::SceneObject* other = world.CreateObject("Level stuff");
  engine::Ref<engine::SceneObject> envRef = env, lightRef = light, otherRef = other;
  world.UnloadScene();
  world.Tick(0.0f);
  EXPECT_NE(envRef.Get(), nullptr);
  EXPECT_NE(lightRef.Get(), nullptr);
  EXPECT_EQ(otherRef.Get(), nullptr);
  EXPECT_EQ(&ORVEX::Manager::EnvironmentManager::Instance(), env->GetComponent<ORVEX::Manager::EnvironmentManager>());
}

// The first scene as the game lays it out: managers first, the UI root with its camera and the
// coin panel, the level list and the overview.
TEST(StartUp, AMainSceneBuildsItsPanelsUnderTheRootAndTheCoinsDrawLast) {
  engine::World world;
  engine::CaptureSink log;
  engine::Input::Reset();
  engine::Preferences::Instance().Reset();
  engine::Screen::SetSize(1080, 1920);
  engine::Assets& assets = engine::Assets::Instance();
  assets.SetRoot(uiworld::SourceAssets());
  world.SetFixedFrameTime(1.0f / 64.0f);
  engine::EventSystem events(world);
  ASSERT_TRUE(assets.LoadPrefabFromText("Levels/Plain", R"({"prefab": {"name": "Plain",
      "components": [{"type": "Scene", "playCameraTrans": "#p", "startTrans": "#s"}],
      "children": [{"name": "S", "id": "s"}, {"name": "P", "id": "p"}]}})"));
  ASSERT_TRUE(assets.LoadAssetFromText("Data/LevelFactory", R"({"asset": "LevelFactory", "scenes": ["asset:Levels/Plain"]})"));
  ASSERT_TRUE(assets.LoadSceneFromText(world, "Scenes/UiStart", R"({"scene": [
    {"name": "[UpdateManager]", "components": [{"type": "UpdateManager"}]},
    {"name": "[GameManager]", "components": [{"type": "GameManager"}]},
    {"name": "[UI]", "components": [
       {"type": "RectTransform"},
       {"type": "Canvas", "renderMode": "ScreenSpaceCamera", "worldCamera": "#uicam/Camera"}],
     "children": [
       {"name": "UICamera", "id": "uicam", "components": [{"type": "Camera"}]},
       {"prefab": "Prefab/CoinPanel"}
     ]},
    {"name": "[SceneManager]", "components": [{"type": "SceneManager", "globalScene": "#overview/GlobalScene"}]},
    {"name": "Overview", "id": "overview", "components": [{"type": "GlobalScene"}]}
  ]})")) << assets.LastError();
  world.Tick(0.0f);
  world.Tick(0.0f);
  EXPECT_EQ(world.HookFailures(), 0);
  for (const auto& e : log.Entries())
    if (e.level == engine::LogLevel::Error) ADD_FAILURE() << e.text;
  engine::SceneObject* ui = world.Find("[UI]");
  ASSERT_NE(ui, nullptr);
  std::vector<std::string> names;
  for (engine::Transform* c : ui->GetTransform().Children()) names.push_back(c->Object().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"UICamera", "Complete", "Fail", "Play", "Setting", "TurnPhone", "CoinPanel"}));
  EXPECT_NE(CoinUI::Panel(), nullptr);
  EXPECT_EQ(CoinUI::Panel()->canvasRenderMode(), engine::CanvasRenderMode::ScreenSpaceCamera);
  auto* play = ORVEX::UIFramework::UIManager::Instance().Get<ORVEX::UIFramework::PlayPanel>();
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->levelText()->text, "Level 1");
  EXPECT_TRUE(play->gameObject()->ActiveSelf());
  engine::Analytics::Instance().Reset();
}

}  // namespace
