// The game's own files damaged or missing: a level that fails is reported once and left out while
// the others play, at the start when it comes before the level shown, else when the game reaches
// it; no level left, a malformed level list, or a panel layout missing, is one clear error before
// play; a broken font is reported and the run goes on without texts, but a headless run says it
// failed.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/automation/LevelReport.h"
#include "game/core/SceneManager.h"
#include "game/core/Scene.h"
#include "tests/scenario/scenario_helpers.h"
#include "tests/support/TempFiles.h"

using namespace scenario;
namespace fs = std::filesystem;

namespace {

// A copy of the shipped Assets to damage, removed with the fixture.
struct AssetsCopy {
  fs::path root = TempDir("assets");
  AssetsCopy() { fs::copy(std::string(EMBER_SOURCE_DIR) + "/Assets", root, fs::copy_options::recursive); }
  ~AssetsCopy() { fs::remove_all(root); }
  game::SessionOptions Options() const {
    game::SessionOptions o;
    o.assets = root.string();
    return o;
  }
};

int Errors(const engine::CaptureSink& log) {
  int n = 0;
  for (const auto& e : log.Entries()) n += e.level == engine::LogLevel::Error;
  return n;
}

}  // namespace

TEST(DamagedFiles, ALevelThatFailsIsReportedOnceAndLeftOutAndTheOthersPlay) {
  AssetsCopy assets;
  test_support::WriteFile((assets.root / "Levels/Level01.json").string(), "{\"prefab\": {\"name\": ");
  fs::remove(assets.root / "Levels/Level02.json");
  game::SessionOptions o = assets.Options();
  o.autoplay = true;
  o.levels = 2;
  o.frames = 60 * 60 * 3;  // the budget: two levels take under two minutes of play
  GameRun r(o);
  ASSERT_TRUE(r.Start());
  r.Frames(1);
  ASSERT_NE(ORVEX::Manager::SceneManager::Instance().Scene(), nullptr);
  EXPECT_EQ(ORVEX::Manager::SceneManager::Instance().Scene()->GameObject().Name(), "Level03");
  EXPECT_EQ(r.Session().RunHeadless(), 0);
  EXPECT_EQ(r.Session().Report()->Completed(), 2);
  // One error naming each broken file, at start, and none after.
  EXPECT_EQ(Errors(r.Log()), 2);
  EXPECT_EQ(r.Log().Count("Levels/Level01.json:1:"), 1);
  EXPECT_EQ(r.Log().Count("'Levels/Level01' left out"), 1);
  EXPECT_EQ(r.Log().Count("Levels/Level02.json: no such resource file"), 1);
  EXPECT_EQ(r.Log().Count("'Levels/Level02' left out"), 1);
  for (const auto& e : r.Log().Entries())
    if (e.level == engine::LogLevel::Error) EXPECT_EQ(e.frame, 0) << e.text;
}

TEST(DamagedFiles, ALevelFileThatHoldsNoLevelIsReportedAndLeftOutAndTheGamePlaysOn) {
  AssetsCopy assets;
  test_support::WriteFile((assets.root / "Levels/Level01.json").string(), R"({"prefab": {"name": "NotALevel"}})");
  GameRun r(assets.Options());
  ASSERT_TRUE(r.Start());
  r.Frames(1);
  ASSERT_NE(ORVEX::Manager::SceneManager::Instance().Scene(), nullptr);
  EXPECT_EQ(ORVEX::Manager::SceneManager::Instance().Scene()->GameObject().Name(), "Level02");
  EXPECT_EQ(Errors(r.Log()), 1);
  EXPECT_EQ(r.Log().Count("Levels/Level01.json: the root of the prefab has no Scene component"), 1);
  EXPECT_EQ(r.Log().Count("'Levels/Level01' left out"), 1);
}

TEST(DamagedFiles, ALaterLevelIsReadWhenTheGameReachesItAndLeftOutThenIfItFails) {
  AssetsCopy assets;
  test_support::WriteFile((assets.root / "Levels/Level02.json").string(), "{\"prefab\": [");
  game::SessionOptions o = assets.Options();
  o.autoplay = true;
  o.levels = 2;
  o.frames = 60 * 60 * 3;
  GameRun r(o);
  ASSERT_TRUE(r.Start());
  r.Frames(1);
  // The start read the first level only: the broken second one is not known yet.
  EXPECT_EQ(Errors(r.Log()), 0);
  EXPECT_EQ(r.Log().Count("Levels/Level02.json"), 0);
  EXPECT_EQ(ORVEX::Manager::SceneManager::Instance().Scene()->GameObject().Name(), "Level01");
  // Finishing level 1 reads level 2, which fails: reported once, and level 3 comes next.
  ASSERT_GT(r.Until([&] { return r.Log().Count("'Levels/Level02' left out") > 0; }, 60 * 90), 0);
  EXPECT_EQ(r.Log().Count("Levels/Level02.json:1:"), 1);
  EXPECT_EQ(Errors(r.Log()), 1);
  EXPECT_EQ(r.Session().Report()->Completed(), 1);
  r.Frames(1);
  EXPECT_EQ(ORVEX::Manager::SceneManager::Instance().Scene()->GameObject().Name(), "Level03");
  EXPECT_EQ(r.Session().RunHeadless(), 0);
  EXPECT_EQ(r.Session().Report()->Completed(), 2);
  EXPECT_EQ(r.Log().Count("'Levels/Level02' left out"), 1);
  EXPECT_EQ(Errors(r.Log()), 1);
}

TEST(DamagedFiles, TheLevelsUpToTheSavedOneAreReadBeforeTheFirstFrame) {
  // A player far into the game: the levels before the saved one are read while the game starts,
  // not in its first frame, so a broken one among them is known before anything is drawn.
  AssetsCopy assets;
  test_support::WriteFile((assets.root / "Levels/Level02.json").string(), "{\"prefab\": [");
  game::SessionOptions o = assets.Options();
  o.startLevel = 4;
  o.frames = 5;
  GameRun r(o);
  ASSERT_TRUE(r.Start());
  EXPECT_EQ(r.Log().Count("'Levels/Level02' left out"), 1);
  r.Frames(1);
  EXPECT_EQ(ORVEX::Manager::SceneManager::Instance().Scene()->GameObject().Name(), "Level06");
  EXPECT_EQ(Errors(r.Log()), 1);
}

TEST(DamagedFiles, NoPlayableLevelOrAMissingPanelLayoutIsOneClearErrorBeforePlay) {
  struct Case {
    const char* what;
    void (*damage)(const fs::path& root);
    const char* error;
  };
  const Case cases[] = {
      {"every level broken",
       [](const fs::path& root) {
         for (const auto& f : fs::directory_iterator(root / "Levels")) test_support::WriteFile(f.path().string(), "[]");
       },
       "no level can be played: every level in Data/LevelFactory failed to load"},
      {"the level list missing", [](const fs::path& root) { fs::remove(root / "Data/LevelFactory.json"); },
       "the level list cannot be loaded: "},
      {"a level list entry that names no level file",
       [](const fs::path& root) {
         test_support::WriteFile((root / "Data/LevelFactory.json").string(),
                                 R"({"asset": "LevelFactory", "scenes": ["asset:Levels/Level01", "Levels/Level02"]})");
       },
       "the level list cannot be loaded: "},
      {"the reward panel's layout missing", [](const fs::path& root) { fs::remove(root / "UI/Complete.json"); },
       "the layout of the panel CompletePanel cannot be loaded: "},
      {"the play panel's layout broken", [](const fs::path& root) { test_support::WriteFile((root / "UI/Play.json").string(), "{"); },
       "the layout of the panel PlayPanel cannot be loaded: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssetsCopy assets;
    c.damage(assets.root);
    GameRun r(assets.Options());
    std::string error;
    EXPECT_FALSE(r.Session().Start(error));
    EXPECT_EQ(error.find(c.error), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(r.Session().Frame(), 0);  // nothing was played
  }
}

TEST(DamagedFiles, ABrokenFontIsReportedAndAHeadlessRunThenEndsNonZero) {
  AssetsCopy assets;
  const fs::path font = assets.root / "fonts/Comfortaa-Bold.ttf";
  test_support::WriteFile(font.string(), test_support::ReadFile(font.string()).substr(0, 60000));
  game::SessionOptions o = assets.Options();
  o.frames = 30;
  GameRun r(o);
  ASSERT_TRUE(r.Start());
  EXPECT_EQ(r.Session().RunHeadless(), 1);
  EXPECT_EQ(r.Session().Frame(), 30);  // it ran on
  EXPECT_EQ(r.Log().Count("Comfortaa-Bold.ttf is not a usable font"), 1);
}

TEST(DamagedFiles, ADamagedFontAtlasIsReportedByNameAndTheGameRunsOnWithTexts) {
  AssetsCopy assets;
  const fs::path atlas = assets.root / "fonts/Comfortaa-Bold.ttf.atlas";
  std::string bytes = test_support::ReadFile(atlas.string());
  ASSERT_GT(bytes.size(), 1000u);
  bytes.resize(bytes.size() / 2);
  test_support::WriteFile(atlas.string(), bytes);
  game::SessionOptions o = assets.Options();
  o.frames = 30;
  o.screenshot = (assets.root / "shot.png").string();  // the renderer loads the font's atlas
  GameRun r(o);
  ASSERT_TRUE(r.Start());
  EXPECT_EQ(r.Session().RunHeadless(), 0) << "the font bakes its atlas and draws: nothing is missing";
  EXPECT_EQ(r.Session().Frame(), 30);
  EXPECT_EQ(r.Log().Count(engine::LogLevel::Warn, "fonts/Comfortaa-Bold.ttf.atlas: the baked atlas does not fit"), 1);
  EXPECT_EQ(Errors(r.Log()), 0);
}
