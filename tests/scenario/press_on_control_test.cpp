// A press on a UI control belongs to the UI, a press anywhere else to the game: on the real game
// with scripted pointer events, the settings gear neither starts the camera's flight, nor steers,
// nor resumes a focus pause, nor closes the open settings, while a press on empty screen does
// each of these. Every reader asks the event system's one answer (EventSystem::PressIsOnControl).
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/Audio.h"
#include "engine/services/Haptics.h"
#include "game/boot/WindowBehaviour.h"
#include "game/camera/CameraExtend.h"
#include "game/core/GlobalScene.h"
#include "game/core/SceneManager.h"
#include "game/lava/HeadNode.h"
#include "tests/scenario/scenario_helpers.h"

using namespace scenario;
using ORVEX::Manager::SceneManager;

namespace {

constexpr int kFps = 60;
constexpr const char* kGear = "Setting/SettingBtn";
constexpr const char* kMusic = "Setting/SettingBtn/MusicBtn";  // shown while the settings are open

std::string At(glm::vec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

glm::vec3 Camera() { return CameraExtend::MainCamera()->Position(); }

float Distance(glm::vec3 a, glm::vec3 b) { return glm::length(a - b); }

// Taps the gear and lets the toggles slide in or out.
void TapGear(GameRun& r) {
  r.Play(std::string("+0 tap ") + kGear);
  r.Frames(30);
}

}  // namespace

TEST(PressOnControl, TheGearInReadyOpensTheSettingsAndLeavesTheCameraAPressElsewhereStartsTheFlight) {
  GameRun r;
  ASSERT_TRUE(r.Start());
  r.Frames(30);
  const glm::vec3 overview = SceneManager::Instance().globalScene->globalCameraTrans->GetTransform().Position();
  TapGear(r);
  ASSERT_TRUE(r.Visible(kMusic)) << "the gear opened the settings";
  TapGear(r);
  ASSERT_FALSE(r.Visible(kMusic)) << "the gear closed the settings";
  r.Frames(kFps);
  EXPECT_EQ(r.State(), GameState::Ready);
  EXPECT_LT(Distance(Camera(), overview), 1e-4f) << "a press on the gear started the flight";

  // The gear is still selected; a press on empty screen clears that and is the game's.
  r.TapEmpty();
  r.Frames(20);
  EXPECT_GT(Distance(Camera(), overview), 0.1f) << "a press on empty screen did not start the flight";
  EXPECT_GT(r.UntilState(GameState::Playing, 3 * kFps), 0);
  r.ExpectNoErrors();
}

TEST(PressOnControl, TheGearInPlayIsNoSteerAndHoldsTheCameraUntilAPressElsewhere) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  r.Frames(10);

  // The gear pauses play (the settings open) and turns nothing.
  TapGear(r);
  EXPECT_EQ(r.State(), GameState::Pause);
  TapGear(r);
  ASSERT_EQ(r.State(), GameState::Playing);
  EXPECT_EQ(Head().angle, 0.0f) << "a tap on the gear steered";
  EXPECT_FALSE(Head().isClickDown());

  // With the gear still selected the stream runs on but the camera does not trail it.
  const glm::vec3 camera = Camera();
  const glm::vec3 head = Head().GetTransform().Position();
  r.Frames(20);
  EXPECT_GT(Distance(Head().GetTransform().Position(), head), 0.5f);
  EXPECT_LT(Distance(Camera(), camera), 1e-4f) << "the camera trailed while the gear was selected";

  // A drag on empty screen steers, and the camera trails again.
  const glm::vec2 p = r.Empty();
  std::string drag = "+0 down " + At(p) + "\n";
  for (int i = 1; i <= 10; ++i) drag += "+" + std::to_string(i) + " move " + At(p + glm::vec2(8.0f * i, 0.0f)) + "\n";
  drag += "+11 up " + At(p + glm::vec2(80.0f, 0.0f));
  r.Play(drag);
  r.Frames(15);
  EXPECT_GT(Head().angle, 0.0f) << "a drag on empty screen did not steer";
  EXPECT_GT(Distance(Camera(), camera), 0.1f) << "the camera did not trail after a press elsewhere";
  r.ExpectNoErrors();
}

TEST(PressOnControl, OpenSettingsCloseOnAPressElsewhereAndStayOpenForAPressOnTheirSwitch) {
  GameRun r;
  ASSERT_TRUE(r.Start());
  r.Frames(30);
  TapGear(r);
  ASSERT_TRUE(r.Visible(kMusic));
  r.Play(std::string("+0 tap ") + kMusic);
  r.Frames(30);
  EXPECT_TRUE(r.Visible(kMusic)) << "a press on the music switch closed the settings";
  r.TapEmpty();
  r.Frames(30);
  EXPECT_FALSE(r.Visible(kMusic)) << "a press on empty screen left the settings open";
  r.ExpectNoErrors();
}

TEST(PressOnControl, AFocusPauseResumesOnAPressElsewhereButNotOnTheGear) {
  struct Case {
    const char* what;
    bool onGear;
  };
  for (const Case c : {Case{"a press on empty screen", false}, Case{"a press on the gear", true}}) {
    SCOPED_TRACE(c.what);
    GameRun r;
    ASSERT_GT(StartPlaying(r), 0);
    game::WindowBehaviour& window = AddWindow(r);
    window.OnFocusChanged(false);
    ASSERT_EQ(r.State(), GameState::Pause);
    EXPECT_EQ(r.Text("Play/TapText"), game::WindowBehaviour::kResumeHint);
    window.OnFocusChanged(true);
    r.Frames(5);
    ASSERT_EQ(r.State(), GameState::Pause) << "focus alone resumed play";

    if (c.onGear)
      TapGear(r);
    else
      r.TapEmpty();
    r.Frames(5);
    EXPECT_EQ(r.State(), c.onGear ? GameState::Pause : GameState::Playing);
    EXPECT_EQ(window.PausedByFocus(), c.onGear);
    r.ExpectNoErrors();
  }
}

// Focus lost while the camera flies in (still Ready): the run that begins out of focus waits
// under "TAP TO RESUME" like one that was running, and a press brings it on.
TEST(PressOnControl, PlayThatBeginsOutOfFocusWaitsForAPress) {
  GameRun r;
  ASSERT_TRUE(r.Start());
  game::WindowBehaviour& window = AddWindow(r);
  r.Frames(30);
  r.TapEmpty();
  r.Frames(20);
  ASSERT_EQ(r.State(), GameState::Ready);  // still flying
  window.OnFocusChanged(false);
  ASSERT_GT(r.UntilState(GameState::Pause, 3 * 60), 0);
  EXPECT_TRUE(window.PausedByFocus());
  EXPECT_EQ(r.Text("Play/TapText"), game::WindowBehaviour::kResumeHint);
  r.Frames(60);
  EXPECT_EQ(r.State(), GameState::Pause);
  window.OnFocusChanged(true);
  r.TapEmpty();
  r.Frames(5);
  EXPECT_EQ(r.State(), GameState::Playing);
  r.ExpectNoErrors();
}

// Each toggle's label looks like part of it and is: a press on the word switches that option, as
// a press on its icon does, and leaves the settings open with the run paused under them.
TEST(PressOnControl, APressOnAToggleLabelSwitchesThatToggle) {
  struct Case {
    const char* label;
    bool (*on)();
  };
  const Case cases[] = {
      {"Setting/SettingBtn/VibratorBtn/Label", [] { return engine::Haptics::Instance().Enabled(); }},
      {"Setting/SettingBtn/MusicBtn/Label", [] { return engine::AudioService::Instance().MusicEnabled(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GameRun r;
    ASSERT_GT(StartPlaying(r), 0);
    TapGear(r);
    ASSERT_EQ(r.State(), GameState::Pause);
    ASSERT_TRUE(c.on());
    r.Play(std::string("+0 tap ") + c.label);
    r.Frames(30);
    EXPECT_FALSE(c.on()) << "a press on the label did not switch its option";
    EXPECT_EQ(r.State(), GameState::Pause) << "a press on the label closed the settings";
    EXPECT_TRUE(r.Visible(c.label));
    r.Play(std::string("+0 tap ") + c.label);
    r.Frames(30);
    EXPECT_TRUE(c.on());
    r.ExpectNoErrors();
  }
}
