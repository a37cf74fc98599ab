// The session's sounds: the start of play (not a resume), button clicks, the music switch held
// every frame headless, and the obstacles' own sounds when the lava touches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/boot/GameSession.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/panels/SettingPanel.h"
#include "tests/support/TempFiles.h"

namespace {
using ORVEX::Manager::GameManager;

int CountOf(engine::Sound s) {
  const auto& played = engine::AudioService::Instance().Played();
  return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const auto& e) { return e.sound == s; }));
}

game::SessionOptions Options(const test_support::TempDir& data) {
  game::SessionOptions o;
  o.assets = std::string(EMBER_SOURCE_DIR) + "/Assets";
  o.dataDir = data.Path();
  o.terminalLog = false;
  return o;
}

// A session of the game driven by `script`, started, with nothing heard yet; none if it failed
// to start.
std::unique_ptr<game::GameSession> StartedSession(const test_support::TempDir& data, const std::string& script) {
  game::SessionOptions o = Options(data);
  o.scriptText = script;
  auto s = std::make_unique<game::GameSession>(o);
  std::string err;
  if (!s->Start(err)) {
    ADD_FAILURE() << err;
    return nullptr;
  }
  engine::AudioService::Instance().ClearPlayed();
  return s;
}
}  // namespace

TEST(SoundDirector, StartOfPlayButtonsAndMusic) {
  test_support::TempDir data("sound-director-flow");
  // Tap to start, then open and close the settings (two clicks, a pause and a resume).
  auto session = StartedSession(data, "20 down 270 300\n21 up 270 300\n170 tap Setting/SettingBtn\n200 tap Setting/SettingBtn\n");
  ASSERT_NE(session, nullptr);
  game::GameSession& s = *session;
  // The press starts the camera's move down to the level; play begins when it arrives.
  for (int i = 0; i < 160; ++i) s.Step();
  ASSERT_EQ(GameManager::Instance().state, GameState::Playing);
  EXPECT_EQ(CountOf(engine::Sound::Start), 1);
  for (int i = 0; i < 20; ++i) s.Step();
  EXPECT_EQ(GameManager::Instance().state, GameState::Pause);
  for (int i = 0; i < 30; ++i) s.Step();
  EXPECT_EQ(GameManager::Instance().state, GameState::Playing);
  EXPECT_EQ(CountOf(engine::Sound::Start), 1) << "leaving the pause is no new start";
  EXPECT_EQ(CountOf(engine::Sound::Button), 2);

  // The music follows the settings switch without a window: each press of the music toggle
  // (on at the start) turns it the other way.
  auto* settings = ORVEX::UIFramework::UIManager::Instance().Get<ORVEX::UIFramework::SettingPanel>();
  ASSERT_NE(settings, nullptr);
  engine::SceneObject* musicNode = s.World().FindIncludingInactive("MusicBtn");
  engine::Button* musicToggle = musicNode ? musicNode->GetComponent<engine::Button>() : nullptr;
  ASSERT_NE(musicToggle, nullptr);
  for (bool on : {false, true, false}) {
    musicToggle->Click();
    s.Step();
    EXPECT_EQ(engine::AudioService::Instance().MusicEnabled(), on);
  }
}

// Two quick taps on the overview: each starts the camera's move, so play is entered twice, a few
// frames apart. The player started one run and hears one start.
TEST(SoundDirector, TwoQuickTapsToPlaySoundOneStart) {
  test_support::TempDir data("sound-director-double-tap");
  auto session = StartedSession(data, "20 down 270 300\n21 up 270 300\n23 down 270 300\n24 up 270 300\n");
  ASSERT_NE(session, nullptr);
  game::GameSession& s = *session;
  for (int i = 0; i < 160; ++i) s.Step();
  ASSERT_EQ(GameManager::Instance().state, GameState::Playing);
  EXPECT_EQ(CountOf(engine::Sound::Start), 1);
}

TEST(SoundDirector, ObstaclesSoundWhenTheLavaRuns) {
  test_support::TempDir data("sound-director-play");
  auto session = StartedSession(data, "20 down 270 480\n21 up 270 480\n");
  ASSERT_NE(session, nullptr);
  game::GameSession& s = *session;
  // Level 1 has stones straight ahead: the head eats some within a few seconds.
  for (int i = 0; i < 600 && CountOf(engine::Sound::StoneHit) == 0; ++i) s.Step();
  EXPECT_GT(CountOf(engine::Sound::StoneHit), 0);
  EXPECT_GT(CountOf(engine::Sound::Crack), 0);
}
