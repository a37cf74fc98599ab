// Developer tools: key bindings to special actions, the recording hand, screenshots per screen
// size, and the two line shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../ui/UiWorld.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/ScreenshotQueue.h"
#include "engine/render/components/LineRenderer.h"
#include "game/framework/devtools/CircleRenderer.h"
#include "game/framework/devtools/KeyboardManager.h"
#include "game/framework/devtools/MouseManager.h"
#include "game/framework/devtools/ScreenShot.h"
#include "game/framework/devtools/SineWave.h"
#include "tests/support/TempFiles.h"

using ORVEX::Manager::KeyboardManager;
using ORVEX::Manager::MouseManager;
using uiworld::UiWorld;

namespace {

// The event is only queued here, so a test sees its effect after the next Tick; several presses
// and releases can be queued into the same frame.
void PressKey(int key) {
  engine::Input::Push({engine::InputEvent::Type::KeyDown, {}, key});
}
void ReleaseKey(int key) {
  engine::Input::Push({engine::InputEvent::Type::KeyUp, {}, key});
}

// ---- keyboard -------------------------------------------------------------------------------------

class KeyboardTest : public ::testing::Test {
 protected:
  // The key table is filled while the object is still unborn, so the rows are in place before
  // BringToLife and the first tick. The log is cleared last, which lets the tests count entries
  // from zero.
  void SetUp() override {
    engine::SceneObject* o = w.world.CreateUnborn("Developer");
    keys = o->AddComponent<KeyboardManager>();
    keys->registKeyAction = {{engine::keys::F1, SpecialAction::SwitchReady},
                             {'M', SpecialAction::GetMoney},
                             {'K', SpecialAction::None},
                             {engine::keys::F1, SpecialAction::SwitchFail},
                             {'Q', SpecialAction::SwitchPause}};
    w.world.BringToLife({o});
    w.Tick();
    w.log.Clear();
  }
  // Press and release get a tick each, so the component sees them in separate frames and the key
  // is up again before the next call.
  void Key(int key) {
    PressKey(key);
    w.Tick();
    ReleaseKey(key);
    w.Tick();
  }
  UiWorld w;
  KeyboardManager* keys = nullptr;
};

// Each press adds 1000, so two presses end at 2000. The log is checked between them, while one
// line is expected.
TEST_F(KeyboardTest, ABoundKeyLogsItsActionInGreenAndRunsIt) {
  Key('M');
  EXPECT_EQ(uiworld::MoneyManager::Instance().Money(), 1000);
  EXPECT_EQ(w.log.Count(engine::LogLevel::Info, "<color=#00FF00>运行GetMoney事件</color>"), 1);
  Key('M');
  EXPECT_EQ(uiworld::MoneyManager::Instance().Money(), 2000);
}

// Both events are queued before a single tick, so by the time the component looks, the key is
// already up again. A check of the held state alone would miss the tap.
TEST_F(KeyboardTest, AQuickTapActsOnceThoughItsPressAndReleaseShareAFrame) {
  PressKey('M');
  ReleaseKey('M');
  w.Tick();
  EXPECT_EQ(uiworld::MoneyManager::Instance().Money(), 1000);
  EXPECT_EQ(w.log.Count("运行GetMoney事件"), 1);
  // Held over frames and released later: still one action, on the press.
  PressKey('M');
  w.Tick();
  w.Tick();
  ReleaseKey('M');
  PressKey(engine::keys::F1);  // another key goes down in the frame 'M' comes up
  w.Tick();
  EXPECT_EQ(uiworld::MoneyManager::Instance().Money(), 2000);
  // The log is not cleared within the test, so this count covers the quick tap and the long hold
  // together.
  EXPECT_EQ(w.log.Count("运行GetMoney事件"), 2);
  EXPECT_EQ(w.log.Count("运行SwitchReady事件"), 1);
}

// F1 stands in the first and fourth rows of the table. The lookup must stop at SwitchReady, and
// SwitchFail must not even reach the log.
TEST_F(KeyboardTest, AKeyBoundTwiceUsesItsFirstRow) {
  Key(engine::keys::F1);
  EXPECT_EQ(w.State(), GameState::Ready);
  EXPECT_EQ(w.log.Count("运行SwitchReady事件"), 1);
  EXPECT_EQ(w.log.Count("SwitchFail"), 0);
}

TEST_F(KeyboardTest, NoneIsLoggedButRunsNothingAndUnboundKeysStaySilent) {
  Key('K');
  EXPECT_EQ(w.log.Count("<color=#00FF00>运行None事件</color>"), 1);
  Key('Z');
  // The single entry is the one from 'K', which shows that 'Z' added nothing.
  EXPECT_EQ(w.log.Entries().size(), 1u);
  EXPECT_EQ(w.State(), GameState::None);
  // Preset to a real action, so the None found afterwards proves that a failed lookup overwrites
  // its output instead of leaving the old value there.
  SpecialAction found = SpecialAction::GetMoney;
  EXPECT_FALSE(keys->GetSpecialAction('Z', found));
  EXPECT_EQ(found, SpecialAction::None);
}

// Neither lambda touches the game state, so reaching Pause shows that registering more actions
// adds to the existing one rather than replacing it.
TEST_F(KeyboardTest, SeveralActionsOfOneSpecialActionRunInOrder) {
  std::vector<int> order;
  keys->RegistSpecialAction(SpecialAction::SwitchPause, engine::Delegate<void()>::Lambda(&order, [&] { order.push_back(1); }));
  keys->RegistSpecialAction(SpecialAction::SwitchPause, engine::Delegate<void()>::Lambda(keys, [&] { order.push_back(2); }));
  w.gm->Switch(GameState::Playing);
  Key('Q');
  EXPECT_EQ(w.State(), GameState::Pause);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// ---- hand -----------------------------------------------------------------------------------------

class HandTest : public ::testing::Test {
 protected:
  // A helper rather than SetUp, because the tests need different values of enable, and that value
  // and the hand must be set before BringToLife.
  void Make(bool enable) {
    engine::SceneObject* handObj = w.world.CreateObject("Hand", &w.uiRoot->GetTransform());
    hand = handObj->AddComponent<engine::RectTransform>();
    engine::SceneObject* o = w.world.CreateUnborn("Recorder");
    mouse = o->AddComponent<MouseManager>();
    mouse->enable = enable;
    mouse->hand = hand;
    w.world.BringToLife({o});
    w.Tick();
  }
  // The position is local to the UI root, whose origin matches the middle of the screen in the
  // expected values.
  glm::vec2 HandAt() const { return glm::vec2(hand->GetTransform().LocalPosition()); }
  void PointerTo(glm::vec2 p) {
    engine::Input::Push({engine::InputEvent::Type::PointerMove, p});
    w.Tick();
  }
  UiWorld w;
  engine::RectTransform* hand = nullptr;
  MouseManager* mouse = nullptr;
};

// The hand's position is the pointer less half the 1080 by 1920 screen: (810, 480) gives (810 -
// 540, 480 - 960) = (270, -480). The edges 0, 1080 and 1920 still count as inside. One coordinate
// outside is enough to leave the hand at its last position, as (10, 1921) shows.
TEST_F(HandTest, FollowsThePointerRightUpToTheScreenEdgesAndStopsOutside) {
  Make(true);
  EXPECT_TRUE(hand->GameObject().ActiveSelf());
  PointerTo({0.0f, 0.0f});
  EXPECT_EQ(HandAt(), glm::vec2(-540.0f, -960.0f));
  PointerTo({1080.0f, 1920.0f});
  EXPECT_EQ(HandAt(), glm::vec2(540.0f, 960.0f));
  PointerTo({810.0f, 480.0f});
  EXPECT_EQ(HandAt(), glm::vec2(270.0f, -480.0f));
  for (glm::vec2 outside : {glm::vec2(1081.0f, 100.0f), glm::vec2(-1.0f, 100.0f), glm::vec2(10.0f, 1921.0f)}) {
    PointerTo(outside);
    EXPECT_EQ(HandAt(), glm::vec2(270.0f, -480.0f));
  }
}

TEST_F(HandTest, SwitchedOffTheHandIsHiddenAndStill) {
  Make(false);
  EXPECT_FALSE(hand->GameObject().ActiveSelf());
  const glm::vec2 before = HandAt();
  // A hand that followed would move to (-530, -950) here.
  PointerTo({10.0f, 10.0f});
  EXPECT_EQ(HandAt(), before);
}

// ---- screenshots ----------------------------------------------------------------------------------

class ScreenShotTest : public ::testing::Test {
 protected:
  // Input, random seed, time scale, screen size and data path are static and outlive a test's
  // world, so they are set afresh here. The data path ends in an Assets segment because the
  // screenshot folder is derived by replacing it.
  void SetUp() override {
    root = test_support::MakeTempDir("shots");
    engine::Input::Reset();
    engine::Random::Seed(42);
    engine::Time::SetTimeScale(1.0f);
    engine::Screen::SetSize(1080, 1920);
    engine::Application::SetDataPath((root / "Project" / "Assets").string());
    world.SetFixedFrameTime(1.0f / 64.0f);
    world.CreateObject("Shots")->AddComponent<ScreenShot>();
    world.Tick(0.0f);
  }
  // Key 1 leaves the static time scale at 0. Without this reset, later tests in the same process
  // could start with time frozen.
  void TearDown() override {
    engine::Time::SetTimeScale(1.0f);
    std::filesystem::remove_all(root);
  }
  // The platform's part: writes every requested file.
  void WriteRequested() {
    for (const std::string& p : engine::ScreenshotQueue::Take()) std::ofstream(p) << "png";
  }
  void Key(int key) {
    PressKey(key);
    world.Tick(0.0f);
    ReleaseKey(key);
    world.Tick(0.0f);
  }

  std::filesystem::path root;
  engine::World world;
  engine::CaptureSink log;
};

TEST_F(ScreenShotTest, KeyOneFreezesTimeAndSavesIntoAFolderPerScreenSize) {
  const std::string folder = (root / "Project" / "Emberline_Screenshot" / "1080x1920").string();
  EXPECT_EQ(ScreenShot::Folder(), folder);
  // The logged number includes the shot being taken: on the third pass two files are on disk and
  // the log says 3.
  for (int n = 1; n <= 3; ++n) {
    Key(engine::keys::Alpha1);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    ASSERT_EQ(engine::ScreenshotQueue::Pending(), 1u);
    // Take also empties the queue, so the next pass again expects exactly one pending request.
    const std::string path = engine::ScreenshotQueue::Take().front();
    const std::string file = std::filesystem::path(path).filename().string();
    EXPECT_EQ(std::filesystem::path(path).parent_path().string(), folder);
    EXPECT_EQ(file.rfind("1080x1920_", 0), 0u) << file;
    EXPECT_EQ(file.size(), std::string("1080x1920_").size() + 36 + 4);
    EXPECT_EQ(log.Count("***截图成功:" + file + "  |***存放路径" + folder + "  |***该尺寸数量" + std::to_string(n)), 1);
    // Stands in for the platform's write, so that the next pass counts one more file. A file
    // stream creates no directories, so the folder must already exist by now.
    std::ofstream(path) << "png";
  }
  // Folders beside the files are not counted.
  std::filesystem::create_directories(folder + "/old");
  // Time is still frozen from the earlier presses, so this also shows that the keys work at time
  // scale 0. Three files and one folder lie there, hence 4 and not 5.
  Key(engine::keys::Alpha1);
  EXPECT_EQ(log.Count("该尺寸数量4"), 1);
  Key(engine::keys::Alpha2);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

// The shot is still requested, but the resume from key 2 must win over the freeze from key 1,
// whichever was pressed first in the frame.
TEST_F(ScreenShotTest, BothKeysInOneFrameLeaveTimeRunning) {
  PressKey(engine::keys::Alpha1);
  PressKey(engine::keys::Alpha2);
  world.Tick(0.0f);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_EQ(engine::ScreenshotQueue::Pending(), 1u);
}

// Folder() reads the screen size and data path when called, so values changed after the component
// started take effect. Nothing is written, so the path need not exist.
TEST_F(ScreenShotTest, EveryAssetsSegmentOfTheDataPathIsReplaced) {
  engine::Application::SetDataPath("/games/Assets/build/Assets");
  engine::Screen::SetSize(1536, 2048);
  EXPECT_EQ(ScreenShot::Folder(), "/games/Emberline_Screenshot/1536x2048/build/Emberline_Screenshot/1536x2048");
}

// Each run reseeds with 7, so the first identifiers must match, while a second one drawn in the
// same run must differ.
TEST(ScreenShotUuid, StandardFormAndTheSameForTheSameSeed) {
  std::string first[2];
  for (int run = 0; run < 2; ++run) {
    engine::World world;
    engine::Random::Seed(7);
    first[run] = ScreenShot::NewUuid();
    EXPECT_NE(ScreenShot::NewUuid(), first[run]);
  }
  EXPECT_EQ(first[0], first[1]);
  const std::string& u = first[0];
  ASSERT_EQ(u.size(), 36u);
  for (size_t i = 0; i < u.size(); ++i) {
    // Groups of 8, 4, 4, 4 and 12 digits put the dashes at indexes 8, 13, 18 and 23; the digits
    // must be lowercase.
    if (i == 8 || i == 13 || i == 18 || i == 23) EXPECT_EQ(u[i], '-');
    else EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(u[i])) && !std::isupper(static_cast<unsigned char>(u[i])));
  }
  // Index 14 opens the third group, where the UUID format keeps its version; 4 marks a random one.
  EXPECT_EQ(u[14], '4');
}

// ---- line shapes ----------------------------------------------------------------------------------

class LineShapeTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the world must stay first: obj is
  // created from it, and line from obj.
  engine::World world;
  engine::SceneObject* obj = world.CreateObject("Line");
  engine::LineRenderer* line = obj->AddComponent<engine::LineRenderer>();
};

// Point i lies at angle 2π·i/4 on a radius of 2, counterclockwise from the positive x axis. The
// first point is not repeated at the end. The tolerance is there because float sine and cosine do
// not give exact zeros at quarter turns.
TEST_F(LineShapeTest, ACircleOfFourPoints) {
  auto* circle = obj->AddComponent<CircleRenderer>();
  circle->DrawCircle(4, 2.0f);
  const glm::vec3 expected[] = {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}};
  ASSERT_EQ(line->PositionCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(line->GetPosition(i).x, expected[i].x, 1e-5f) << i;
    EXPECT_NEAR(line->GetPosition(i).y, expected[i].y, 1e-5f) << i;
    EXPECT_EQ(line->GetPosition(i).z, 0.0f);
  }
  circle->DrawCircle(0, 2.0f);
  EXPECT_EQ(line->PositionCount(), 0);
}

// Five points split the span from 0 to 1 into four steps of 0.25, and the height is sin(2πx + t).
// At x = 0.25 and t = 0 that is sin(π/2) = 1.
TEST_F(LineShapeTest, TheWaveSpansItsLimitsAndTravelsWithTime) {
  auto* wave = obj->AddComponent<SineWave>();
  wave->points = 5;
  wave->DrawAt(0.0f);
  const float xs[] = {0, 0.25f, 0.5f, 0.75f, 1};
  const float ys[] = {0, 1, 0, -1, 0};
  ASSERT_EQ(line->PositionCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(line->GetPosition(i).x, xs[i]);
    EXPECT_NEAR(line->GetPosition(i).y, ys[i], 1e-5f);
  }
  // A quarter period later the wave has moved on: the first point is at the crest.
  wave->DrawAt(3.1415927f / 2.0f);
  EXPECT_NEAR(line->GetPosition(0).y, 1.0f, 1e-5f);
  wave->points = 0;
  wave->DrawAt(0.0f);
  EXPECT_EQ(line->PositionCount(), 0);
  // With a single point there is no step between points, and dividing the span by points - 1 would
  // divide by zero. The point is expected at the start of the span.
  wave->points = 1;
  wave->DrawAt(0.0f);
  EXPECT_EQ(line->GetPosition(0), glm::vec3(0.0f));
}

TEST_F(LineShapeTest, TheWaveIsRedrawnEveryFrame) {
  world.SetFixedFrameTime(0.25f);
  auto* wave = obj->AddComponent<SineWave>();
  wave->points = 3;
  wave->xLimits = {-1.0f, 1.0f};
  wave->amplitude = 2.0f;
  world.Tick(0.0f);
  const float t = engine::Time::TimeSinceLevelLoad();
  EXPECT_EQ(line->PositionCount(), 3);
  // The last point is a full turn, 6.2831855, ahead of t, and the amplitude doubles its height.
  EXPECT_NEAR(line->GetPosition(2).y, 2.0f * std::sin(t + 6.2831855f), 1e-5f);
  world.Tick(0.0f);
  EXPECT_NEAR(line->GetPosition(2).y, 2.0f * std::sin(engine::Time::TimeSinceLevelLoad() + 6.2831855f), 1e-5f);
  // Guards the check above: had time stood still, a wave drawn once would pass as well.
  EXPECT_NE(engine::Time::TimeSinceLevelLoad(), t);
}

}  // namespace
