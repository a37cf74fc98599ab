// The whole game, headless, through GameSession and scripted input: start-up, starting a level,
// steering, stones and spikes, failing and retrying, the settings while playing, winning and
// claiming, and starting again on the saved progress. Each test has its own data directory.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/components/TimelinePlayer.h"
#include "game/automation/LevelReport.h"
#include "game/camera/CameraExtend.h"
#include "game/core/GlobalScene.h"
#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/obstacles/ColliderBase.h"
#include "tests/scenario/scenario_helpers.h"
#include "tests/support/GameTestSupport.h"
#include "tests/support/TempFiles.h"

using namespace scenario;
using ORVEX::Manager::LevelManager;
using ORVEX::Manager::MoneyManager;
using ORVEX::Manager::SceneManager;

namespace {

constexpr int kFps = 60;

game::SessionOptions AtLevel(int level) {
  game::SessionOptions o;
  o.startLevel = level;
  return o;
}

std::string LevelName() { return SceneManager::Instance().Scene()->GameObject().Name(); }

// A started game waits in Ready on the given level (1 for the first), showing that level and balance.
void ExpectReadyOn(GameRun& r, int level, int coins) {
  EXPECT_EQ(r.State(), GameState::Ready);
  EXPECT_EQ(LevelName(), (level < 10 ? "Level0" : "Level") + std::to_string(level));
  EXPECT_EQ(r.Text("Play/LevelText"), "Level " + std::to_string(level));
  EXPECT_EQ(r.Text("Play/CoinBg/CoinAmount"), std::to_string(coins));
}

glm::vec3 AnchorOf(const engine::Ref<engine::SceneObject>& r) { return r->GetTransform().Position(); }

void ExpectNear(glm::vec3 got, glm::vec3 want, float eps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace

TEST(Scenario, StartUpShowsTheSavedLevelFromTheOverviewInReady) {
  GameRun r;
  ASSERT_TRUE(r.Start());
  r.Frames(3);
  EXPECT_EQ(r.State(), GameState::Ready);
  EXPECT_EQ(LevelName(), "Level01");
  EXPECT_TRUE(r.Visible("Play/TapText"));
  EXPECT_TRUE(r.Visible("Setting/SettingBtn"));
  EXPECT_EQ(r.Text("Play/LevelText"), "Level 1");
  EXPECT_EQ(r.Text("Play/CoinBg/CoinAmount"), "0");
  // The camera stands at the overview anchor.
  ExpectNear(CameraExtend::MainCamera()->Position(), AnchorOf(SceneManager::Instance().globalScene->globalCameraTrans), 1e-4f);
  EXPECT_EQ(r.Log().Count("无加载项"), 1);
  EXPECT_EQ(r.Log().Count("UI适配"), 0);  // a tall phone adapts nothing
  r.ExpectNoErrors();
  r.End();
  EXPECT_EQ(SavedInt(r.DataDir(), "FirstInitGAPrefKey"), 1);
}

TEST(Scenario, OnlyNearSquareScreensAdaptTheUi) {
  struct Case {
    int w, h;
    bool adapts;
  };
  for (const Case c : {Case{1080, 1350, true}, Case{1536, 2048, true}, Case{1080, 1920, false}, Case{540, 960, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    game::SessionOptions o;
    o.width = c.w;
    o.height = c.h;
    GameRun r(o);
    ASSERT_TRUE(r.Start());
    r.Frames(2);
    EXPECT_EQ(r.Log().Count("UI适配"), c.adapts ? 1 : 0);
    r.ExpectNoErrors();
  }
}

TEST(Scenario, ATapOnEmptyScreenFliesTheCameraToThePlayViewAndStartsPlaying) {
  GameRun r;
  const int frames = StartPlaying(r);
  ASSERT_GT(frames, 0);
  // 0.5 s to the middle anchor and 1 s to the play anchor.
  EXPECT_NEAR(frames, 90, 2);
  EXPECT_EQ(r.Log().Count("切换到playing"), 1);
  Scene& scene = *SceneManager::Instance().Scene();
  ExpectNear(CameraExtend::MainCamera()->Position(), AnchorOf(scene.playCameraTrans), 0.1f);
  ExpectNear(Head().GetTransform().Position(), AnchorOf(scene.startTrans), 0.2f);
  EXPECT_FALSE(SceneManager::Instance().globalScene->GameObject().ActiveSelf());
  // The stream runs along -x, and the camera trails it.
  const glm::vec3 before = Head().GetTransform().Position();
  r.Frames(kFps);
  EXPECT_NEAR(Head().GetTransform().Position().x, before.x - Head().moveSpeed, 0.05f);
  EXPECT_LT(CameraExtend::MainCamera()->Position().x, AnchorOf(scene.playCameraTrans).x - 2.0f);
  r.ExpectNoErrors();
}

TEST(Scenario, HorizontalDragsTurnTheStreamOneStepPerMove) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  const float step = Head().addValue;
  r.Play("+0 down 270 400\n+1 move 276 400\n+2 move 290 420\n+3 move 300 400");
  r.Frames(4);
  EXPECT_NEAR(Head().angle, 3 * step, 1e-5f);  // however far each move went
  r.Frames(20);                                // held still: no more turning
  EXPECT_NEAR(Head().angle, 3 * step, 1e-5f);
  const float z = Head().GetTransform().Position().z;
  EXPECT_GT(z, 0.1f);                          // a drag right turns the stream right on screen (+z)
  r.Play("+0 move 280 400\n+1 move 270 400\n+2 move 260 400\n+3 move 250 400\n+4 move 240 400");
  r.Frames(5);
  EXPECT_NEAR(Head().angle, -2 * step, 1e-5f);
  r.Play("+0 up 240 400");
  r.Frames(kFps / 2);
  EXPECT_NEAR(Head().angle, -2 * step, 1e-5f);  // the heading stays after the release
  EXPECT_LT(Head().GetTransform().Position().z, z);
  r.ExpectNoErrors();
}

TEST(Scenario, RunningIntoAStoneGivesItsPowerAndCracksTheGround) {
  GameRun r;  // level 1: a stone straight ahead
  ASSERT_GT(StartPlaying(r), 0);
  float before = 0.0f;
  ASSERT_GT(r.Until([&] {
    if (r.Log().Count("Stone01碰撞到岩浆") == 0) {
      before = Power().curPower;
      return false;
    }
    return true;
  }, 5 * kFps), 0);
  EXPECT_EQ(r.Log().Count("补充能量5"), 1);
  EXPECT_FLOAT_EQ(Power().curPower, before + 5.0f);
  ColliderBase* obstacle = nullptr;
  for (const auto& c : SceneManager::Instance().Scene()->Colliders())
    if (c && c->GameObject().Name() == "Stone01") obstacle = dynamic_cast<ColliderBase*>(c.Get());
  ASSERT_NE(obstacle, nullptr);
  EXPECT_NE(obstacle->crackControl(), nullptr);
  EXPECT_NE(obstacle->planeFX(), nullptr);
  r.Frames(kFps);  // shrunk away and put aside
  EXPECT_FALSE(obstacle->GameObject().ActiveSelf());
  r.ExpectNoErrors();
}

TEST(Scenario, ASpikeCostsTwoIntervalsOfDrain) {
  GameRun r(AtLevel(8));  // level 9: a spike on the straight line
  ASSERT_GT(StartPlaying(r), 0);
  float before = 0.0f;
  float lastStep = 0.0f;
  ASSERT_GT(r.Until([&] {
    if (r.Log().Count("Spike01碰撞到岩浆") == 0) {
      before = Power().curPower;
      lastStep = Power().LastUpdateTime();
      return false;
    }
    return true;
  }, 5 * kFps), 0);
  const float drain = Power().downValue;
  // An interval step may fall in the same frame as the touch.
  const float extra = Power().LastUpdateTime() != lastStep ? drain : 0.0f;
  EXPECT_FLOAT_EQ(Power().curPower, before + 2.0f * drain + extra);
  r.ExpectNoErrors();
}

TEST(Scenario, OpeningAndClosingTheSettingsOverASpikeDoesNotHitItAgain) {
  GameRun r(AtLevel(8));  // level 9: a spike on the straight line
  ASSERT_GT(StartPlaying(r), 0);
  ASSERT_GT(r.UntilLogged("Spike01碰撞到岩浆", 5 * kFps), 0);
  const engine::Collider* spike = nullptr;
  for (const auto& c : SceneManager::Instance().Scene()->Colliders())
    if (c && c->GameObject().Name() == "Spike01") spike = c->GameObject().GetComponent<engine::Collider>();
  const engine::Collider* head = Head().GameObject().GetComponent<engine::Collider>();
  ASSERT_NE(spike, nullptr);
  ASSERT_NE(head, nullptr);

  for (int i = 0; i < 3; ++i) {
    r.Play("+0 tap Setting/SettingBtn");
    if (r.UntilState(GameState::Pause, 10) < 0) break;  // every new hit costs power: it may run out
    r.Frames(30);  // the toggles have slid off the gear
    r.Play("+0 tap Setting/SettingBtn");
    r.Frames(3);
  }
  EXPECT_EQ(r.Log().Count("Spike01碰撞到岩浆"), 1);
  EXPECT_EQ(r.State(), GameState::Playing);
  // Still over the spike, so a new contact would have been possible.
  EXPECT_TRUE(engine::Physics::Instance().IsTouching(*head, *spike));
  r.ExpectNoErrors();
}

TEST(Scenario, RunningOutOfPowerFailsAndTheRetryPlaysTheLevelAgain) {
  GameRun r(AtLevel(1));  // level 2: no stone on the straight line
  ASSERT_GT(StartPlaying(r), 0);
  Scene* scene = SceneManager::Instance().Scene();
  const float power = Power().power;
  // The power timer starts with the flight to the play view, so its first step comes as soon as
  // the stream runs.
  const float seconds = (power / -Power().downValue - 1.0f) * Power().interval;
  const int failed = r.UntilState(GameState::Fail, static_cast<int>((seconds + 2) * kFps));
  ASSERT_GT(failed, 0);
  EXPECT_NEAR(failed / static_cast<float>(kFps), seconds, 0.2f);
  EXPECT_LE(Power().curPower, 0.0f);
  r.Frames(30);
  EXPECT_TRUE(r.Visible("Fail/FailBtn"));
  EXPECT_FALSE(r.Visible("Play/TapText"));
  const glm::vec3 stopped = Head().GetTransform().Position();
  r.Frames(30);
  ExpectNear(Head().GetTransform().Position(), stopped, 1e-5f);  // the stream is out of the frame loop

  r.Play("+0 tap Fail/FailBtn");
  ASSERT_GT(r.UntilState(GameState::Ready, 3 * kFps), 0);
  EXPECT_FALSE(r.Visible("Fail/FailBtn"));
  ExpectNear(CameraExtend::MainCamera()->Position(), AnchorOf(SceneManager::Instance().globalScene->globalCameraTrans), 0.01f);
  EXPECT_EQ(SceneManager::Instance().Scene(), scene);  // the same level, its obstacles back
  for (const auto& c : scene->Colliders()) EXPECT_TRUE(c->GameObject().ActiveSelf()) << c->GameObject().Name();

  ASSERT_GT(StartLevel(r), 0);
  EXPECT_EQ(r.Log().Count("切换到playing"), 2);
  EXPECT_FLOAT_EQ(Power().curPower, power);
  ExpectNear(Head().GetTransform().Position(), AnchorOf(scene->startTrans), 0.2f);
  r.ExpectNoErrors();
}

TEST(Scenario, TheSettingsPauseAndResumePlayAndKeepTheMusicChoice) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  r.Frames(30);
  r.Play("+0 tap Setting/SettingBtn");
  ASSERT_GT(r.UntilState(GameState::Pause, 10), 0);
  r.Frames(30);  // the toggles have slid out
  const glm::vec3 frozen = Head().GetTransform().Position();
  EXPECT_TRUE(r.Visible("Setting/SettingBtn/MusicBtn"));
  r.Play("+0 tap Setting/SettingBtn/MusicBtn");
  r.Frames(30);
  ExpectNear(Head().GetTransform().Position(), frozen, 1e-5f);
  EXPECT_EQ(r.State(), GameState::Pause);

  r.Play("+0 tap Setting/SettingBtn");
  ASSERT_GT(r.UntilState(GameState::Playing, 10), 0);
  r.Frames(30);
  EXPECT_LT(Head().GetTransform().Position().x, frozen.x - 1.0f);
  r.ExpectNoErrors();
  r.End();
  EXPECT_EQ(SavedInt(r.DataDir(), "MusicEnable"), 0);
}

TEST(Scenario, SettingsLeftOpenIntoALevelsEndDoNotBringTheLevelBack) {
  struct Case {
    int savedLevel;
    GameState end;
  };
  // Straight on, level 11 (a rest after the slalom) is won and level 2 runs out of power.
  for (const Case c : {Case{10, GameState::Complete}, Case{1, GameState::Fail}}) {
    SCOPED_TRACE(c.savedLevel);
    GameRun r(AtLevel(c.savedLevel));
    ASSERT_TRUE(r.Start());
    r.Frames(30);
    r.TapEmpty();
    r.Frames(20);  // the camera is on its way: still Ready, so opening pauses nothing
    r.Play("+0 tap Setting/SettingBtn");
    r.Frames(5);
    ASSERT_EQ(r.State(), GameState::Ready);
    ASSERT_GT(r.UntilState(c.end, 60 * kFps), 0);
    r.Frames(6 * kFps);  // past the eruption: the result panel is up
    const glm::vec3 stopped = Head().GetTransform().Position();

    // A press that misses the result panel's button, then another later on.
    r.TapEmpty();
    r.Frames(kFps);
    r.TapEmpty();
    r.Frames(kFps);
    EXPECT_EQ(r.State(), c.end);
    ExpectNear(Head().GetTransform().Position(), stopped, 1e-5f);
    EXPECT_EQ(r.Log().Count("游戏Complete"), c.end == GameState::Complete ? 1 : 0);
    EXPECT_TRUE(r.Visible(c.end == GameState::Fail ? "Fail/FailBtn" : "Complete/CompleteBtn"));
    r.ExpectNoErrors();
  }
}

TEST(Scenario, ASettingReachesTheDiskInTheFrameItChangesWhileTheGameRuns) {
  GameRun r;
  ASSERT_TRUE(r.Start());
  r.Frames(30);
  r.Play("+0 tap Setting/SettingBtn");
  r.Frames(30);  // the toggles have slid out
  ASSERT_TRUE(r.Visible("Setting/SettingBtn/MusicBtn"));
  r.Play("+0 tap Setting/SettingBtn/MusicBtn");
  ASSERT_GT(r.Until([&] { return engine::Preferences::Instance().GetInt("MusicEnable", 1) == 0; }, 10), 0);
  // Read from the file, not the store: the session is still running and has not saved on exit.
  EXPECT_EQ(SavedInt(r.DataDir(), "MusicEnable"), 0);
  r.ExpectNoErrors();
}

TEST(Scenario, SavedValuesOutOfRangeAreSetAsideAndTheGameStartsFromTheNearestSoundOnes) {
  const std::filesystem::path data = TempDir("range");
  test_support::WriteFile((data / "prefs.json").string(),
                          R"({"format": 1, "values": {"Level": {"int": -5}, "Money": {"int": -30},)"
                          R"( "MusicEnable": {"int": 7}}})");
  GameRun r({}, data);
  ASSERT_TRUE(r.Start());
  r.Frames(3);
  ExpectReadyOn(r, 1, 0);
  EXPECT_EQ(r.Log().Count("\"Level\" = -5 is out of range"), 1);
  EXPECT_EQ(r.Log().Count("\"Money\" = -30 is out of range"), 1);
  EXPECT_EQ(r.Log().Count("\"MusicEnable\" = 7 is out of range"), 1);
  // The file as it was is kept for a look by hand; the store now holds the sound values.
  EXPECT_NE(ReadFile(data / "prefs.json.corrupt").find("-5"), std::string::npos);
  EXPECT_EQ(SavedInt(data, "Level"), 0);
  EXPECT_EQ(SavedInt(data, "Money"), 0);
  EXPECT_EQ(SavedInt(data, "MusicEnable"), 1);
  ASSERT_GT(StartLevel(r), 0);
  r.ExpectNoErrors();
}

TEST(Scenario, WinningExplodesTheIslandPaysTheRewardAndQuittingKeepsTheProgress) {
  const std::filesystem::path data = TempDir("win");
  {
    GameRun r(AtLevel(10), data);  // level 11: straight ahead reaches the vent with power to spare
    ASSERT_GT(StartPlaying(r), 0);
    ASSERT_GT(r.UntilState(GameState::Complete, 30 * kFps), 0);
    EXPECT_EQ(r.Log().Count("游戏Complete"), 1);
    EXPECT_FALSE(r.Visible("Play/TapText"));
    GlobalScene& overview = *SceneManager::Instance().globalScene;
    EXPECT_TRUE(overview.GameObject().ActiveSelf());
    // The camera flies back (1.5 s) and the island erupts a second later.
    ASSERT_GT(r.Until([&] { return overview.director()->IsPlaying(); }, 4 * kFps), 0);
    EXPECT_TRUE(overview.explode->ActiveSelf());
    EXPECT_FALSE(overview.origin->ActiveSelf());
    ExpectNear(CameraExtend::MainCamera()->Position(), AnchorOf(overview.globalCameraTrans), 0.01f);
    // The explosion's end shows the reward.
    ASSERT_GT(r.Until([&] { return r.Visible("Complete/CompleteBtn"); }, 5 * kFps), 0);
    EXPECT_EQ(MoneyManager::Instance().Money(), 0);
    EXPECT_EQ(SavedInt(data, "PendingWinLevel"), 10);
    r.Frames(45);
    r.Play("+0 tap Complete/CompleteBtn");
    ASSERT_GT(r.Until([&] { return LevelManager::Instance().Level() == 11; }, 6 * kFps), 0);
    EXPECT_EQ(MoneyManager::Instance().Money(), 550);
    // Already on disk at the end of the frame that changed them, while the game still runs: a kill
    // from here on keeps the win.
    EXPECT_EQ(SavedInt(data, "Level"), 11);
    EXPECT_EQ(SavedInt(data, "Money"), 550);
    EXPECT_EQ(SavedInt(data, "PendingWinLevel"), -1);
    r.Frames(2);
    EXPECT_EQ(r.State(), GameState::Ready);
    EXPECT_EQ(LevelName(), "Level12");
    EXPECT_TRUE(overview.origin->ActiveSelf());
    EXPECT_FALSE(overview.explode->ActiveSelf());
    EXPECT_EQ(r.Text("Play/LevelText"), "Level 12");
    EXPECT_EQ(r.Text("Play/CoinBg/CoinAmount"), "550");
    r.ExpectNoErrors();
  }
  EXPECT_EQ(SavedInt(data, "Level"), 11);
  EXPECT_EQ(SavedInt(data, "Money"), 550);
  {
    // Started again: the saved level and coins, and the first-start mark is not sent again.
    GameRun again({}, data);
    ASSERT_TRUE(again.Start());
    again.Frames(3);
    ExpectReadyOn(again, 12, 550);
    EXPECT_EQ(MoneyManager::Instance().Money(), 550);
    ASSERT_GT(StartLevel(again), 0);
    again.ExpectNoErrors();
  }
  std::filesystem::remove_all(data);
}

TEST(Scenario, AWinKilledBeforeItsCoinsLandIsPaidOnceAtTheNextStart) {
  const std::filesystem::path data = TempDir("winkill");
  const std::filesystem::path killed = TempDir("winkilled");
  {
    GameRun r(AtLevel(10), data);  // level 11, won by going straight ahead
    ASSERT_GT(StartPlaying(r), 0);
    ASSERT_GT(r.UntilState(GameState::Complete, 30 * kFps), 0);
    ASSERT_GT(r.Until([&] { return r.Visible("Complete/CompleteBtn"); }, 9 * kFps), 0);
    r.Frames(45);
    r.Play("+0 tap Complete/CompleteBtn");
    r.Frames(20);  // the coins are in the air
    ASSERT_EQ(LevelManager::Instance().Level(), 10);
    ASSERT_EQ(MoneyManager::Instance().Money(), 0);
    // Killed now: the next start finds the file as the last frame's flush left it.
    std::filesystem::copy_file(data / "prefs.json", killed / "prefs.json");
    EXPECT_EQ(SavedInt(killed, "PendingWinLevel"), 10);
    EXPECT_EQ(SavedInt(killed, "Level"), 10);
    EXPECT_EQ(SavedInt(killed, "Money", 0), 0);
    r.ExpectNoErrors();
  }
  for (int start = 0; start < 2; ++start) {
    // Paid at the first start only: the second finds the win cleared on disk.
    GameRun again({}, killed);
    ASSERT_TRUE(again.Start());
    again.Frames(3);
    ExpectReadyOn(again, 12, 550);
    EXPECT_EQ(again.Log().Count("level 11 was won before its coins landed; paid 550 coins"), start == 0 ? 1 : 0);
    EXPECT_EQ(SavedInt(killed, "PendingWinLevel"), -1);
    EXPECT_EQ(SavedInt(killed, "Level"), 11);
    EXPECT_EQ(SavedInt(killed, "Money"), 550);
    again.ExpectNoErrors();
  }
  std::filesystem::remove_all(data);
  std::filesystem::remove_all(killed);
}

TEST(Scenario, APendingWinOfAnotherLevelOrOutOfRangeIsClearedWithoutPaying) {
  struct Case {
    const char* pending;
    bool outOfRange;
  } cases[] = {
      {"7", false},  // stale: the saved level is 3
      {"2", false},  // an older level
      {"-4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    const std::filesystem::path data = TempDir("pending");
    test_support::WriteFile((data / "prefs.json").string(),
                            std::string(R"({"format": 1, "values": {"Level": {"int": 3}, "Money": {"int": 100},)") +
                                R"( "PendingWinLevel": {"int": )" + c.pending + "}}}");
    {
      GameRun r({}, data);
      ASSERT_TRUE(r.Start());
      r.Frames(3);
      ExpectReadyOn(r, 4, 100);
      EXPECT_EQ(r.Log().Count("won before its coins landed"), 0);
      EXPECT_EQ(r.Log().Count("the pending win is out of range and was cleared without paying"), c.outOfRange ? 1 : 0);
      EXPECT_EQ(r.Log().Count("\"PendingWinLevel\" = -4 is out of range"), c.outOfRange ? 1 : 0);
      EXPECT_EQ(SavedInt(data, "PendingWinLevel"), -1);
      EXPECT_EQ(SavedInt(data, "Level"), 3);
      EXPECT_EQ(SavedInt(data, "Money"), 100);
    }
    std::filesystem::remove_all(data);
  }
}

TEST(Scenario, ALevelLogsTheSameOnEveryRunWithTheSameSeed) {
  std::string logs[2];
  for (std::string& text : logs) {
    const std::filesystem::path dir = TempDir("seed");
    game::SessionOptions o;
    o.autoplay = true;
    o.levels = 1;
    o.seed = 7;
    o.log = (dir / "run.log").string();
    {
      GameRun r(o, dir);
      ASSERT_TRUE(r.Start());
      EXPECT_EQ(r.Session().RunHeadless(), 0);
    }
    text = ReadFile(dir / "run.log");
    std::filesystem::remove_all(dir);
  }
  EXPECT_GT(logs[0].size(), 1000u);
  EXPECT_NE(logs[0].find("游戏Complete"), std::string::npos);
  EXPECT_EQ(logs[0], logs[1]);
}

TEST(Scenario, AReplayOfARecordedRunLogsTheSameByteForByte) {
  const std::filesystem::path dir = TempDir("replay");
  const std::string script = (dir / "input.txt").string();
  game::SessionOptions bot;
  bot.autoplay = true;
  bot.levels = 2;
  bot.record = script;
  bot.log = (dir / "bot.log").string();
  {
    GameRun r(bot, TempDir("replay-bot"));
    ASSERT_TRUE(r.Start());
    EXPECT_EQ(r.Session().RunHeadless(), 0);
  }
  game::SessionOptions replay;
  replay.script = script;
  replay.levels = 2;
  replay.log = (dir / "replay.log").string();
  {
    GameRun r(replay, TempDir("replay-script"));
    ASSERT_TRUE(r.Start());
    EXPECT_EQ(r.Session().RunHeadless(), 0);
    EXPECT_EQ(r.Session().Report()->Completed(), 2);
  }
  const std::string a = ReadFile(dir / "bot.log"), b = ReadFile(dir / "replay.log");
  EXPECT_GT(a.size(), 1000u);
  EXPECT_EQ(a, b);
  EXPECT_NE(ReadFile(script).find(" down "), std::string::npos);
  std::filesystem::remove_all(dir);
}

// The bot plays the whole level list, a range of levels per run so that the ranges run side by
// side: each run completes every level of its range in order and saves the progress it reached
// and the coins it was paid. The first range starts from a fresh install.
struct LevelRange {
  int first, last;
};

class ScenarioLevels : public ::testing::TestWithParam<LevelRange> {};

TEST_P(ScenarioLevels, TheBotCompletesEveryLevelInOneRunAndSavesTheProgress) {
  const LevelRange range = GetParam();
  const int count = range.last - range.first + 1;
  const std::filesystem::path data = TempDir("levels");
  game::SessionOptions o;
  if (range.first > 1) o.startLevel = range.first - 1;
  o.autoplay = true;
  o.levels = count;
  std::vector<std::string> lines;
  {
    GameRun r(o, data);
    ASSERT_TRUE(r.Start());
    EXPECT_EQ(r.Session().RunHeadless(), 0);
    lines = r.Session().Report()->Lines();
    r.ExpectNoErrors();
  }
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(count));
  int paid = 0, expectedPay = 0;
  for (int i = 0; i < count; ++i) {
    int level = 0, coins = 0;
    float seconds = 0;
    char result[16] = {};
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "level %d %15s %fs coins %d", &level, result, &seconds, &coins), 4) << lines[i];
    EXPECT_EQ(level, range.first + i);
    EXPECT_STREQ(result, "complete");
    EXPECT_GE(seconds, 20.0f);
    EXPECT_LE(seconds, 60.0f);
    EXPECT_EQ(coins, level * 50);
    paid += coins;
    expectedPay += (range.first + i) * 50;
  }
  EXPECT_EQ(paid, expectedPay);
  EXPECT_EQ(SavedInt(data, "Level"), range.last);
  EXPECT_EQ(SavedInt(data, "Money"), expectedPay);
  std::filesystem::remove_all(data);
}

// Ranges of ten levels that together are the whole level list.
std::vector<LevelRange> RangesOfTen() {
  std::vector<LevelRange> ranges;
  const int count = test_support::ShippedLevelCount();
  for (int first = 1; first <= count; first += 10) ranges.push_back({first, std::min(first + 9, count)});
  return ranges;
}

INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioLevels, ::testing::ValuesIn(RangesOfTen()),
                         [](const ::testing::TestParamInfo<LevelRange>& info) {
                           return "Levels" + std::to_string(info.param.first) + "To" + std::to_string(info.param.last);
                         });

// Every frame saves what it changed; the end of a session writes the file only when something is
// still unsaved (a change after the last frame), and then it reaches the disk.
TEST(Scenario, ASessionsEndSavesWhatIsUnsavedAndRewritesNothingElse) {
  const std::filesystem::path data = TempDir("end-save");
  {
    GameRun first({}, data);  // the first start on this device writes its marks
    ASSERT_TRUE(first.Start());
    first.Frames(30);
  }
  std::vector<std::string> steps;
  engine::Preferences::SetFileTrace([&](const std::string& step, const std::string&) { steps.push_back(step); });
  {
    GameRun quiet({}, data);
    ASSERT_TRUE(quiet.Start());
    quiet.Frames(30);
    steps.clear();
    quiet.End();
    EXPECT_TRUE(steps.empty()) << "a session that changed nothing rewrote its saved file";
  }
  {
    GameRun late({}, data);
    ASSERT_TRUE(late.Start());
    late.Frames(30);
    engine::Preferences::Instance().SetInt("Money", 77);  // after the last frame's save
    late.End();
    EXPECT_FALSE(steps.empty());
  }
  engine::Preferences::SetFileTrace(nullptr);
  EXPECT_EQ(SavedInt(data, "Money", 0), 77);
  std::filesystem::remove_all(data);
}
