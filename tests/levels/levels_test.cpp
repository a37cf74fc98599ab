// The level check CI runs: every level of the list loads and follows the level rules, the exact
// bot wins each one within its time budget and a few player-like runs win it at least once, and
// a level file with a mistake is reported with its file and the field at fault.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/automation/Difficulty.h"
#include "game/automation/LevelCheck.h"
#include "game/automation/LevelReport.h"
#include "game/boot/GameSession.h"
#include "game/core/GameManager.h"
#include "game/core/LevelFactory.h"
#include "game/core/Scene.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/lava/PowerWarning.h"
#include "engine/core/TypeRegistry.h"
#include "game/obstacles/LavaObject.h"
#include "game/obstacles/StoneObject.h"
#include "tests/support/GameTestSupport.h"
#include "tests/support/TempFiles.h"

namespace fs = std::filesystem;

// An obstacle a developer wrote but did not declare as an obstacle type: the level check must
// not let it pass unseen (the bots and the tools would ignore it).
class UndeclaredObstacle : public ColliderBase {
 protected:
  void Function() override {}
};
EMBER_REGISTER(UndeclaredObstacle) {
  engine::reflect::Register<UndeclaredObstacle, ColliderBase>("UndeclaredObstacle", "tests::UndeclaredObstacle");
}

namespace {

const std::string kAssets = std::string(EMBER_SOURCE_DIR) + "/Assets";


fs::path TempDir(const std::string& name) { return test_support::MakeTempDir("levels-" + name); }

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// A session on the real game, not yet stepped: its scene is loaded, so the lava's values are read
// from the scene the game plays.
struct GameAtRest {
  fs::path data = TempDir("rest");
  game::GameSession session{[&] {
    game::SessionOptions o;
    o.assets = kAssets;
    o.dataDir = data.string();
    o.terminalLog = false;
    return o;
  }()};
  GameAtRest() {
    std::string error;
    EXPECT_TRUE(session.Start(error)) << error;
  }
  ~GameAtRest() { fs::remove_all(data); }
  float MoveSpeed() const { return Lava::Active && Lava::Active->head() ? Lava::Active->head()->moveSpeed : 0.0f; }
};

}  // namespace

TEST(Levels, EveryLevelLoadsAndFollowsTheRules) {
  engine::CaptureSink log;
  GameAtRest game;
  automation::LevelRules rules;
  rules.moveSpeed = game.MoveSpeed();
  ASSERT_GT(rules.moveSpeed, 0.0f);
  const std::vector<std::string> problems = automation::CheckLevels("Data/LevelFactory", rules);
  EXPECT_TRUE(problems.empty()) << Join(problems);
  const auto* factory = engine::Assets::Instance().Load<LevelFactory>("Data/LevelFactory");
  ASSERT_NE(factory, nullptr);
  EXPECT_GE(factory->scenes.size(), 20u);
  for (const auto& e : log.Entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
}

// One test per level, so the levels play in parallel.
class EveryLevel : public testing::TestWithParam<int> {};

TEST_P(EveryLevel, TheExactBotWinsItWithinItsBudget) {
  const int number = GetParam();
  float speed = 0.0f, distance = 0.0f;
  {
    GameAtRest game;
    speed = game.MoveSpeed();
    const auto* factory = engine::Assets::Instance().Load<LevelFactory>("Data/LevelFactory");
    ASSERT_NE(factory, nullptr);
    ASSERT_LE(number, static_cast<int>(factory->scenes.size()));
    distance = automation::GoalDistance(factory->Template(static_cast<size_t>(number - 1))->GameObject());
  }
  ASSERT_GT(speed, 0.0f);
  // A run to the goal takes the goal's distance at the head's speed (its forward speed does not
  // depend on the heading); three seconds over that means the bot lost its way or its power.
  const float budget = distance / speed + 3.0f;
  const fs::path data = TempDir("bot" + std::to_string(number));
  game::SessionOptions o;
  o.assets = kAssets;
  o.dataDir = data.string();
  o.terminalLog = false;
  o.levelLines = false;
  o.autoplay = true;
  o.levels = 1;
  o.startLevel = number - 1;
  // Start, the flight to the play view, the run, the flight back, the explosion and the claim.
  o.frames = static_cast<std::int64_t>((budget + 20.0f) * 60.0f);
  engine::CaptureSink log;
  {
    game::GameSession session(o);
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    EXPECT_EQ(session.RunHeadless(), 0);
    const automation::LevelReport& report = *session.Report();
    EXPECT_EQ(report.Completed(), 1) << Join(report.Lines());
    EXPECT_EQ(report.Failed(), 0) << Join(report.Lines());
    ASSERT_EQ(report.Lines().size(), 1u);
    float seconds = 0.0f;
    ASSERT_EQ(std::sscanf(report.Lines()[0].c_str(), "level %*d complete %fs", &seconds), 1) << report.Lines()[0];
    EXPECT_LE(seconds, budget) << report.Lines()[0];
  }
  for (const auto& e : log.Entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
  fs::remove_all(data);
}

// A level that only the exact bot can win is no level: a few player-like runs (the first seeds
// of the difficulty table's runs) must win it at least once. The full table is
// tools/difficulty.sh; this guards against a level becoming impossible for a person.
TEST_P(EveryLevel, APlayerLikeSampleWinsIt) {
  const int number = GetParam();
  constexpr int kSample = 8;
  const fs::path data = TempDir("like" + std::to_string(number));
  std::string ends;
  int played = 0;
  bool won = false;
  while (!won && played < kSample) {
    const automation::RunOutcome r =
        automation::PlayLikeAPlayer(kAssets, data.string(), number, automation::RunSeed(number, played++));
    won = r.won;
    ends += " " + r.hazard + " at " + std::to_string(static_cast<int>(100.0f * r.along)) + "%;";
  }
  EXPECT_TRUE(won) << "none of " << kSample << " player-like runs won level " << number << ":" << ends;
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, testing::Range(1, test_support::ShippedLevelCount() + 1),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

// A level with one mistake, in a throwaway Assets folder holding the game's prefabs and
// materials, is reported with its file and the field at fault.
TEST(Levels, MistakesAreReportedWithTheirFileAndField) {
  const std::string good = R"({"name": "Start", "id": "start"},
      {"name": "PlayCamera", "id": "play", "position": [10, 13, 0], "rotation": [38, -90, 0]},
      {"prefab": "Prefab/Stone", "name": "Stone01", "position": [-8, 0, 0]},
      {"prefab": "Prefab/Goal", "name": "Goal", "position": [-100, 0, 0]})";
  // The sea's edges: both sides from behind the start to past the goal, and the far end.
  const std::string edgeLeft = R"(, {"prefab": "Prefab/Edge", "name": "EdgeLeft", "position": [-46, 0, -10.1], "scale": [116, 1, 3]})";
  const std::string edgeRight = R"(, {"prefab": "Prefab/Edge", "name": "EdgeRight", "position": [-46, 0, 10.1], "scale": [116, 1, 3]})";
  const std::string edgeEnd = R"(, {"prefab": "Prefab/Edge", "name": "EdgeEnd", "position": [-110, 0, 0], "scale": [3, 1, 23.2]})";
  const std::string edges = edgeLeft + edgeRight + edgeEnd;
  const std::string scene = R"({"type": "Scene", "playCameraTrans": "#play", "startTrans": "#start"})";
  struct Case {
    const char* what;
    std::string components, children;
    const char* expected;  // after the file name
  };
  const Case cases[] = {
      {"a clean level", scene, good + edges, nullptr},
      {"no edge on one side", scene, good + edgeLeft + edgeEnd,
       "prefab.children: Edge: lava leaving the ground must meet a trigger with target Fail (Prefab/Edge) all along the right side"},
      {"a side edge that stops short of the goal", scene,
       good + edgeLeft + edgeEnd +
           R"(, {"prefab": "Prefab/Edge", "name": "EdgeRight", "position": [-40, 0, 10.1], "scale": [90, 1, 3]})",
       "all along the right side, from the start to past the goal"},
      {"an open far end", scene, good + edgeLeft + edgeRight,
       "across the far end, beyond the goal"},
      {"a misspelt field", scene,
       good + edges + R"(, {"prefab": "Prefab/Stone", "name": "Stone02", "position": [-20, 0, 1], "components": [{"type": "StoneObject", "powr": 4}]})",
       "prefab.children[7].components[0].powr: unknown field 'powr' of StoneObject"},
      {"a stone that takes power", scene,
       good + edges + R"(, {"prefab": "Prefab/Stone", "name": "Stone02", "position": [-20, 0, 1], "components": [{"type": "StoneObject", "power": -5}]})",
       "prefab.children[7] \"Stone02\": StoneObject.power: must be above 0, is -5"},
      {"no start anchor", R"({"type": "Scene", "playCameraTrans": "#play"})", good + edges,
       "prefab.components: Scene.startTrans: not set"},
      {"no goal", scene,
       R"({"name": "Start", "id": "start"}, {"name": "PlayCamera", "id": "play"},
          {"prefab": "Prefab/Stone", "name": "Stone01", "position": [-8, 0, 0]})",
       "prefab.children: Goal: none"},
      {"a goal too close", scene,
       R"({"name": "Start", "id": "start"}, {"name": "PlayCamera", "id": "play"},
          {"prefab": "Prefab/Goal", "name": "Goal", "position": [-30, 0, 0]})" + edges,
       "prefab.children[2] \"Goal\": position: the goal is 30 units ahead, 7.5 s of play"},
      {"a solid obstacle", scene,
       good + edges + R"(, {"prefab": "Prefab/Trap", "name": "Spike01", "position": [-30, 0, 0], "components": [{"type": "MeshCollider", "isTrigger": false}]})",
       "prefab.children[7] \"Spike01\": MeshCollider.isTrigger: must be true"},
      {"an obstacle off the ground", scene,
       good + edges + R"(, {"prefab": "Prefab/Trap", "name": "Spike01", "position": [-30, 0, 12]})",
       "prefab.children[7] \"Spike01\": position: 12 to the side of the start"},
      {"an obstacle of an undeclared type", scene,
       good + edges + R"(, {"name": "Geyser01", "position": [-30, 0, 0], "components": [
          {"type": "MeshCollider", "isTrigger": true, "points": [0.5, 0, 0, -0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0]},
          {"type": "UndeclaredObstacle"}]})",
       "prefab.children[7] \"Geyser01\": UndeclaredObstacle: not a declared obstacle type"},
      {"an obstacle far beyond the level", scene,
       good + edges + R"(, {"prefab": "Prefab/Trap", "name": "Spike01", "position": [-1e30, 0, 0]})",
       "prefab.children[7] \"Spike01\": position: 1e+30 from the start, outside the playable area (1000)"},
  };

  const fs::path root = TempDir("broken");
  fs::create_directories(root / "Levels");
  fs::create_directories(root / "Data");
  fs::copy(kAssets + "/Prefab", root / "Prefab", fs::copy_options::recursive);
  fs::copy(kAssets + "/Materials", root / "Materials", fs::copy_options::recursive);
  std::ofstream(root / "Data/LevelFactory.json") << R"({"asset": "LevelFactory", "scenes": ["asset:Levels/Broken"]})";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(root / "Levels/Broken.json", std::ios::trunc)
        << R"({"prefab": {"name": "Broken", "components": [)" << c.components << R"(], "children": [)" << c.children
        << "]}}";
    engine::World world;
    engine::CaptureSink log;
    engine::Assets::Instance().SetRoot(root.string());
    const std::vector<std::string> problems = automation::CheckLevels();
    if (!c.expected) {
      EXPECT_TRUE(problems.empty()) << Join(problems);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << Join(problems);
    EXPECT_NE(problems[0].find("Levels/Broken.json"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
  }
  engine::Assets::Instance().SetRoot(kAssets);
  fs::remove_all(root);
}

// The low-power warning starts while the power left still carries the stream past the longest
// stretch without food of any level, so a player who reacts to it can reach the next stone.
TEST(Levels, TheLowPowerWarningLeavesEnoughToReachTheNextStone) {
  GameAtRest game;
  ASSERT_TRUE(Lava::Active);
  const PowerWarning* warning = Lava::Active->GetComponent<PowerWarning>();
  ASSERT_NE(warning, nullptr) << "the lava has no low-power warning";
  const LavaBehaviour& b = *Lava::Active->behaviour();
  const float threshold = PowerWarning::ThresholdOf(b, warning->warnSeconds);
  ASSERT_GT(threshold, 0.0f);
  // Interval steps until the power at the threshold is gone, at one interval each.
  const float secondsLeft = std::ceil(threshold / -b.downValue) * b.interval;
  const float reach = secondsLeft * game.MoveSpeed();
  EXPECT_LT(threshold, b.power) << "a fresh stream must not start in the warning";

  const auto* factory = engine::Assets::Instance().Load<LevelFactory>("Data/LevelFactory");
  ASSERT_NE(factory, nullptr);
  for (std::size_t i = 0; i < factory->scenes.size(); ++i) {
    const Scene* s = factory->Template(i);
    ASSERT_NE(s, nullptr) << factory->scenes[i];
    const engine::SceneObject& level = s->GameObject();
    SCOPED_TRACE(level.Name());
    std::vector<float> ahead;  // distance ahead of the start of every stone or feeding pool
    const float startX = s->startTrans->GetTransform().Position().x;
    std::vector<StoneObject*> stones;
    level.GetComponentsInChildren<StoneObject>(stones, true);
    for (const StoneObject* st : stones)
      if (st->power > 0.0f) ahead.push_back(startX - st->GetTransform().Position().x);
    std::vector<LavaObject*> pools;
    level.GetComponentsInChildren<LavaObject>(pools, true);
    for (const LavaObject* p : pools)
      if (p->power > 0.0f) ahead.push_back(startX - p->GetTransform().Position().x);
    std::sort(ahead.begin(), ahead.end());
    ASSERT_FALSE(ahead.empty());
    float longest = 0.0f;
    for (size_t i = 1; i < ahead.size(); ++i) longest = std::max(longest, ahead[i] - ahead[i - 1]);
    // A tenth kept for the sideways part of the way between two stones.
    EXPECT_LE(longest, 0.9f * reach) << "longest gap " << longest << " against a reach of " << reach;
  }
}

// The steering forgives a finger's imprecision: the bot's own winning input on the first levels,
// replayed with every sideways stretch of its drags 10% further or shorter at random, still wins
// most runs. (tools/forgiveness.sh takes the full measure over more levels and seeds.)
TEST(Levels, ReplaysWithDragsTenPercentOffStillWinMostEarlyLevels) {
  constexpr int kLevels = 3, kSeeds = 3;
  int won = 0, runs = 0;
  std::string lost;
  for (int level = 0; level < kLevels; ++level) {
    const fs::path data = TempDir("forgive" + std::to_string(level));
    const std::string recording = (data / "bot.txt").string();
    std::int64_t frames = 0;
    {
      game::SessionOptions o;
      o.assets = kAssets;
      o.dataDir = (data / "bot").string();
      o.terminalLog = false;
      o.levelLines = false;
      o.autoplay = true;
      o.levels = 1;
      o.startLevel = level;
      o.record = recording;
      o.frames = 60 * 90;
      game::GameSession bot(o);
      std::string error;
      ASSERT_TRUE(bot.Start(error)) << error;
      bot.RunHeadless();
      ASSERT_EQ(bot.Report()->Completed(), 1) << "level " << level + 1 << ": the bot's own run must win";
      frames = bot.Frame();
    }
    for (int seed = 1; seed <= kSeeds; ++seed) {
      game::SessionOptions o;
      o.assets = kAssets;
      o.dataDir = (data / ("replay" + std::to_string(seed))).string();
      o.terminalLog = false;
      o.levelLines = false;
      o.script = recording;
      o.stretchDrags = 0.1f;
      o.seed = static_cast<std::uint64_t>(seed);
      o.startLevel = level;
      o.frames = frames + 300;
      game::GameSession replay(o);
      std::string error;
      ASSERT_TRUE(replay.Start(error)) << error;
      // The run's outcome is the first end it meets: the goal or a failure.
      GameState end = GameState::None;
      replay.afterFrame.push_back([&](game::GameSession& s) {
        auto* gm = s.World().FindComponent<ORVEX::Manager::GameManager>(true);
        if (end == GameState::None && gm && (gm->state == GameState::Fail || gm->state == GameState::Complete))
          end = gm->state;
        if (end != GameState::None) s.RequestStop();
      });
      replay.RunHeadless();
      ++runs;
      if (end == GameState::Complete) ++won;
      else lost += " level " + std::to_string(level + 1) + " seed " + std::to_string(seed);
    }
    fs::remove_all(data);
  }
  EXPECT_GT(2 * won, runs) << won << " of " << runs << " replays won; lost:" << lost;
  EXPECT_GE(won, runs - 2) << won << " of " << runs << " replays won; lost:" << lost;
}
