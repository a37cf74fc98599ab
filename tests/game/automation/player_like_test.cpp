// The player-like bot and the difficulty measurement, through whole game sessions: a seed gives
// one run and other seeds other runs, the bot plays through input alone (its recorded input
// replays the same game), it sees only what is on screen, a run ends at what really ended it,
// and a tight level measures harder than an open one.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/automation/AutoPlayer.h"
#include "game/automation/Difficulty.h"
#include "game/boot/GameSession.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "../../support/GameTestSupport.h"
#include "../../support/TempFiles.h"

namespace fs = std::filesystem;
using automation::PlayLikeAPlayer;
using automation::RunOutcome;

namespace {

// The game's Assets with a level list of one level, whose obstacles are `children` (prefab
// instances; the lava starts at the origin and flows along -x).
class FixtureGame {
 public:
  explicit FixtureGame(const std::string& children, float goalAhead = 100.0f) {
    fs::copy(test_support::SourceAssets(), assets(), fs::copy_options::recursive);
    test_support::WriteFile(assets() + "/Data/LevelFactory.json",
                            R"({"asset": "LevelFactory", "scenes": ["asset:Levels/Fixture"]})");
    test_support::WriteFile(
        assets() + "/Levels/Fixture.json",
        "// Level 1, \"Fixture\": what the test needs.\n"
        R"({"prefab": {"name": "Fixture", "components": [{"type": "Scene", "playCameraTrans": "#play", "startTrans": "#start"}],
           "children": [{"name": "Start", "id": "start"},
             {"name": "PlayCamera", "id": "play", "position": [10, 13, 0], "rotation": [38, -90, 0]},
             {"prefab": "Prefab/Goal", "name": "Goal", "position": [)" +
            std::to_string(-goalAhead) + R"(, 0, 0]})" + (children.empty() ? "" : ",\n") + children + "]}}\n");
  }
  std::string assets() const { return dir_.Path() + "/Assets"; }
  std::string data() const { return dir_.Path() + "/data"; }
  RunOutcome Play(std::uint64_t seed) const { return PlayLikeAPlayer(assets(), data(), 1, seed); }

 private:
  test_support::TempDir dir_{"player-like"};
};

std::string Stone(float ahead, float side, const std::string& name) {
  return R"({"prefab": "Prefab/Stone", "name": ")" + name + R"(", "position": [)" + std::to_string(-ahead) + ", 0, " +
         std::to_string(side) + "]}";
}
std::string Spike(float ahead, float side, const std::string& name) {
  return R"({"prefab": "Prefab/Trap", "name": ")" + name + R"(", "position": [)" + std::to_string(-ahead) + ", 0, " +
         std::to_string(side) + "]}";
}

// Stones every eight units along the straight line: enough to reach a goal 100 ahead.
std::string StonesAhead(float from = 8.0f, float to = 96.0f) {
  std::string out;
  int n = 0;
  for (float s = from; s <= to; s += 8.0f, ++n) out += (n ? ",\n" : "") + Stone(s, 0.0f, "Stone" + std::to_string(n));
  return out;
}

bool Same(const RunOutcome& a, const RunOutcome& b) {
  return a.won == b.won && a.frames == b.frames && a.powerLeft == b.powerLeft && a.along == b.along &&
         a.hazard == b.hazard && a.spot == b.spot;
}

}  // namespace

TEST(PlayerLikeBot, ASeedIsOneRunAndOtherSeedsPlayDifferently) {
  // Stones off to alternate sides, so every run steers.
  std::string children;
  for (int i = 0; i < 11; ++i)
    children += (i ? ",\n" : "") + Stone(8.0f + 8.0f * static_cast<float>(i), i % 2 ? -2.0f : 2.0f, "Stone" + std::to_string(i));
  const FixtureGame game(children);
  test_support::TempDir dir("player-like-seeds");
  auto input = [&](std::uint64_t seed) {
    game::SessionOptions o;
    o.assets = game.assets();
    o.dataDir = dir.File("data" + std::to_string(seed));
    o.terminalLog = false;
    o.levelLines = false;
    o.autoplay = o.likeAPlayer = true;
    o.seed = seed;
    o.frames = 60 * 15;
    o.record = dir.File("input" + std::to_string(seed) + ".txt");
    {
      game::GameSession session(o);
      std::string error;
      EXPECT_TRUE(session.Start(error)) << error;
      session.RunHeadless();
    }
    return test_support::ReadFile(o.record);
  };
  const std::string first = input(7);
  EXPECT_NE(first.find(" move "), std::string::npos) << "the bot never dragged";
  EXPECT_EQ(input(7), first);
  std::set<std::string> others;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) others.insert(input(seed));
  EXPECT_EQ(others.size(), 4u) << "four seeds dragged in only " << others.size() << " different ways";
}

// The bot's input, recorded and played back with no bot, plays the same game: it reached the game
// through input events alone.
TEST(PlayerLikeBot, PlaysThroughInputAlone) {
  test_support::TempDir dir("player-like-replay");
  auto run = [&](bool bot) {
    game::SessionOptions o;
    o.assets = test_support::SourceAssets();
    o.dataDir = dir.File(bot ? "bot" : "replay");
    o.terminalLog = false;
    o.levelLines = false;
    o.seed = 11;
    o.startLevel = 1;
    o.frames = 60 * 20;
    if (bot) {
      o.autoplay = o.likeAPlayer = true;
      o.record = dir.File("input.txt");
    } else {
      o.script = dir.File("input.txt");
    }
    engine::CaptureSink log;
    game::GameSession session(o);
    std::string error;
    EXPECT_TRUE(session.Start(error)) << error;
    session.RunHeadless();
    std::vector<std::string> lines;
    for (const auto& e : log.Entries()) lines.push_back(std::to_string(e.frame) + " " + e.text);
    return lines;
  };
  const std::vector<std::string> played = run(true);
  const std::string script = test_support::ReadFile(dir.File("input.txt"));
  EXPECT_NE(script.find(" move "), std::string::npos) << "the bot never dragged";
  ASSERT_GT(played.size(), 20u);
  EXPECT_EQ(run(false), played);
}

TEST(PlayerLikeBot, SeesOnlyWhatTheCameraShows) {
  const FixtureGame game(Stone(10, 0, "Near") + ",\n" + Stone(90, 0, "Far") + ",\n" + Stone(-14, 0, "Behind"));
  game::SessionOptions o;
  o.assets = game.assets();
  o.dataDir = game.data();
  o.terminalLog = false;
  o.levelLines = false;
  o.autoplay = o.likeAPlayer = true;
  o.frames = 60 * 10;
  game::GameSession session(o);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  // Wait for play to begin (the start tap and the camera's flight), bounded by frames.
  while (session.Step()) {
    auto* gm = session.World().FindComponent<ORVEX::Manager::GameManager>(true);
    if (gm && gm->state == GameState::Playing) break;
  }
  ASSERT_FALSE(session.Finished()) << "play never began";
  automation::PlanInput seen, all;
  ASSERT_TRUE(automation::ReadLevel(seen, {}, true));
  ASSERT_TRUE(automation::ReadLevel(all, {}, false));
  auto ahead = [](const automation::PlanInput& in) {
    std::multiset<int> s;
    for (const auto& o : in.obstacles) s.insert(static_cast<int>(std::lround(o.s)));
    return s;
  };
  // The goal at 100 and the stone at 90 are beyond the top of the screen, the stone behind the
  // start is behind the camera; the stone 10 ahead is in view.
  EXPECT_EQ(ahead(all), (std::multiset<int>{-14, 10, 90, 100}));
  EXPECT_EQ(ahead(seen), (std::multiset<int>{10}));
}

TEST(Difficulty, ARunEndsAtWhatEndedIt) {
  struct Case {
    const char* what;
    std::string children;
    bool won;
    const char* hazard;
    const char* spot;
    float alongFrom, alongTo;
  };
  std::string deepWall;  // three rows of spikes: no power gets through them
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 17; ++i)
      deepWall += (row || i ? ",\n" : "") +
                  Spike(12.0f + 0.6f * static_cast<float>(row), -8.0f + static_cast<float>(i), "Spike" + std::to_string(row * 17 + i));
  const Case cases[] = {
      // 12 power at 1.5 a second and 4 units a second: dry after 32 units of 100.
      {"nothing to eat", "", false, "ran dry", "", 0.28f, 0.38f},
      {"stones all the way", StonesAhead(), true, "", "", 0.95f, 1.2f},
      {"a wall of spikes across the ground", deepWall, false, "spike", "Spike", 0.1f, 0.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FixtureGame game(c.children);
    const RunOutcome r = game.Play(3);
    EXPECT_EQ(r.won, c.won) << automation::OutcomeLine(1, 0, r);
    EXPECT_EQ(r.hazard, c.hazard);
    EXPECT_EQ(r.spot.substr(0, std::string(c.spot).size()), c.spot);
    EXPECT_GE(r.along, c.alongFrom);
    EXPECT_LE(r.along, c.alongTo);
    if (c.won) EXPECT_GT(r.powerLeft, 0.0f);
  }
}

// What the table is for: a level that asks for precise steering measures harder than an open one.
// A clean line threads every gate of the tight one; a player misses some of them.
TEST(Difficulty, ATightLevelMeasuresHarderThanAnOpenOne) {
  // Gates 2.4 apart with a stone in each, swinging from side to side: the only food on the way.
  std::string tight;
  for (int i = 0; i < 10; ++i) {
    const float s = 9.0f + 9.0f * static_cast<float>(i), z = i % 2 ? -2.5f : 2.5f;
    const std::string n = std::to_string(i);
    tight += (i ? ",\n" : "") + Spike(s, z - 1.2f, "SpikeL" + n) + ",\n" + Spike(s, z + 1.2f, "SpikeR" + n) + ",\n" +
             Stone(s, z, "Stone" + n);
  }
  const FixtureGame open(StonesAhead()), hard(tight);
  constexpr int kRuns = 8;
  int openWins = 0, tightWins = 0;
  for (int run = 0; run < kRuns; ++run) {
    openWins += open.Play(automation::RunSeed(1, run)).won ? 1 : 0;
    tightWins += hard.Play(automation::RunSeed(1, run)).won ? 1 : 0;
  }
  EXPECT_EQ(openWins, kRuns);
  EXPECT_LT(tightWins, openWins) << "open " << openWins << ", tight " << tightWins;
}

TEST(Difficulty, TheTableSumsUpTheRuns) {
  using R = RunOutcome;
  const std::vector<R> runs = {
      {true, 10.0f, 1.0f, "", "", 1500},        {true, 4.0f, 1.0f, "", "", 1500},
      {true, 7.0f, 1.0f, "", "", 1500},         {false, 0.0f, 0.5f, "spike", "Spike03", 900},
      {false, 0.0f, 0.7f, "spike", "Spike03", 1100}, {false, 0.0f, 0.3f, "ran dry", "", 600},
      {false, 0.0f, 0.9f, "cold pool", "Cold01", 1300}, {false, 0.0f, 1.4f, "missed the vent", "", 2000},
  };
  automation::LevelFacts facts;
  facts.number = 4;
  facts.title = "Fresh lava";
  facts.teaches = "feeding pools";
  const automation::LevelDifficulty d = automation::Summarise(facts, runs);
  EXPECT_EQ(d.runs, 8);
  EXPECT_EQ(d.wins, 3);
  EXPECT_FLOAT_EQ(d.medianPower, 7.0f);
  EXPECT_FLOAT_EQ(d.medianFailAlong, 0.7f);
  ASSERT_FALSE(d.failsBy.empty());
  EXPECT_EQ(d.failsBy.front(), (std::pair<std::string, int>{"spike", 2}));
  EXPECT_EQ(d.failsBy.size(), 4u);
  EXPECT_EQ(d.deadliest, "Spike03");
  EXPECT_EQ(d.deadliestRuns, 2);
  const std::string table = automation::DifficultyTable({d});
  EXPECT_NE(table.find("| 4 | Fresh lava | feeding pools | 8 | 38% | 7.0 | spike 2, "), std::string::npos) << table;
  EXPECT_NE(table.find("| 70% | Spike03 (2) |"), std::string::npos) << table;

  // Worker processes hand outcomes over as lines; names with spaces and empty spots survive.
  for (const R& r : runs) {
    int number = 0, run = 0;
    R back;
    ASSERT_TRUE(automation::ParseOutcomeLine(automation::OutcomeLine(12, 34, r), number, run, back));
    EXPECT_EQ(number, 12);
    EXPECT_EQ(run, 34);
    EXPECT_TRUE(Same(back, r)) << automation::OutcomeLine(12, 34, r);
  }
  int number = 0, run = 0;
  R back;
  EXPECT_FALSE(automation::ParseOutcomeLine("12\tnot a number\t1", number, run, back));
}
