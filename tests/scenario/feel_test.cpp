// What the game tells the player, through the whole game: the power readout and the low-power
// warning, the "+5" over an eaten stone, and the fail panel's reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/components/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/services/Haptics.h"
#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/lava/FailReason.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/lava/PowerWarning.h"
#include "game/ui/panels/PowerNotice.h"
#include "game/ui/panels/RewardStars.h"
#include "game/ui/panels/SteerHint.h"
#include "game/ui/panels/LevelProgress.h"
#include "game/ui/panels/TurnPhoneNotice.h"
#include "engine/core/Application.h"
#include "game/ui/panels/UiFade.h"
#include "game/ui/panels/TipUI.h"
#include "tests/scenario/scenario_helpers.h"

using namespace scenario;

namespace {

constexpr int kFps = 60;

PowerWarning& Warning() { return *Lava::Active->GetComponent<PowerWarning>(); }

// A drag a tenth of the screen to the left and, two seconds later, back: the stream runs on a
// lane of its own 4 to 5 units left of the stones of level 1, on the ground, and runs dry there.
std::string DriftPastTheStones(glm::vec2 at) {
  const float tenth = 54.0f;  // of the 540-wide screen
  std::string s = "+0 down " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
  auto move = [&](int frame, float x) {
    s += "+" + std::to_string(frame) + " move " + std::to_string(x) + " " + std::to_string(at.y) + "\n";
  };
  for (int i = 1; i <= 18; ++i) move(i, at.x - tenth * static_cast<float>(i) / 18.0f);
  for (int i = 1; i <= 18; ++i) move(120 + i, at.x - tenth + tenth * static_cast<float>(i) / 18.0f);
  return s + "+140 up " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}

// A hold and ten drags to the left: the stream turns a full quarter and leaves the ground.
std::string SteerHardLeft(glm::vec2 at) {
  std::string s = "+0 down " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
  for (int i = 1; i <= 10; ++i) s += "+" + std::to_string(i * 3) + " move " + std::to_string(at.x - i * 30) + " " +
                                     std::to_string(at.y) + "\n";
  return s + "+34 up " + std::to_string(at.x - 300) + " " + std::to_string(at.y) + "\n";
}

int Count(engine::Sound s) {
  int n = 0;
  for (const auto& p : engine::AudioService::Instance().Played()) n += p.sound == s;
  return n;
}

}  // namespace

// The warning starts on the drain step that reaches the threshold, once, with its sound and tick,
// and the head pulses darker while the readout follows the power.
TEST(Feel, TheLowPowerWarningStartsAtItsThresholdOnce) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  EXPECT_EQ(r.Text("Play/PowerBar/Value"), "12");
  const float threshold = Warning().Threshold();
  ASSERT_GT(threshold, 0.0f);
  // Two drain steps above the threshold, wherever the level's stones are.
  Power().curPower = threshold + 2.0f * -Power().downValue;
  r.Frames(1);
  EXPECT_FALSE(Warning().IsLow());
  EXPECT_EQ(r.Text("Play/PowerBar/Value"), std::to_string(static_cast<int>(std::ceil(Power().curPower))));
  float powerBefore = Power().curPower;
  engine::Haptics::Instance().ClearEvents();
  const int warnsBefore = Count(engine::Sound::Warning);
  const int frames = r.Until([&] {
    if (Warning().IsLow()) return true;
    powerBefore = Power().curPower;
    return false;
  }, 5 * kFps);
  ASSERT_GT(frames, 0) << "no warning at the threshold";
  EXPECT_GT(powerBefore, threshold);
  EXPECT_LE(Power().curPower, threshold);
  EXPECT_EQ(Count(engine::Sound::Warning), warnsBefore + 1);
  ASSERT_FALSE(engine::Haptics::Instance().Events().empty());
  EXPECT_EQ(engine::Haptics::Instance().Events().back().pattern, engine::HapticPattern::LightImpact);
  float dimmest = 1.0f;
  r.Until([&] {
    dimmest = std::min(dimmest, Warning().Brightness());
    return false;
  }, kFps / 2);
  EXPECT_LT(dimmest, 0.5f);
  EXPECT_EQ(Count(engine::Sound::Warning), warnsBefore + 1) << "the sound plays once per warning";
  // Fed again, the stream looks itself again.
  Power().curPower += 10.0f;
  r.Frames(2);
  EXPECT_FALSE(Warning().IsLow());
  EXPECT_EQ(Warning().Brightness(), 1.0f);
  r.ExpectNoErrors();
}

// Steered hard left the stream leaves the ground and the sea's edge ends the run; drifting to an
// empty lane on the ground it runs dry instead. Each end says what happened.
TEST(Feel, TheFailPanelSaysWhyTheRunEnded) {
  struct Case {
    const char* name;
    std::string (*steer)(glm::vec2);
    const char* reason;
    const char* hint;
  };
  const Case cases[] = {
      {"off the ground", &SteerHardLeft, "off the ground", "keep to the dark rock"},
      {"run dry", &DriftPastTheStones, "out of power", "eat the stones to keep flowing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun r;
    ASSERT_GT(StartPlaying(r), 0);
    r.Play(c.steer(r.Empty()));
    ASSERT_GT(r.UntilState(GameState::Fail, 15 * kFps), 0);
    r.Frames(2);
    EXPECT_EQ(r.Text("Fail/Reason"), c.reason);
    EXPECT_EQ(r.Text("Fail/Reason/Hint"), c.hint);
    EXPECT_TRUE(r.Visible("Fail/Reason"));
    r.ExpectNoErrors();
  }
}

TEST(Feel, AnEatenStoneShowsItsPowerWhereItWasEaten) {
  GameRun r;  // level 1: a stone of +5 straight ahead
  ASSERT_GT(StartPlaying(r), 0);
  ASSERT_GT(r.UntilLogged("Stone01碰撞到岩浆", 5 * kFps), 0);
  TipUI* notice = nullptr;
  std::vector<TipUI*> tips;
  r.Session().World().FindComponents<TipUI>(tips);
  for (TipUI* t : tips)
    if (t->GameObject().Name().find("PowerNotice") != std::string::npos) notice = t;
  ASSERT_NE(notice, nullptr) << "no floating notice over the stone";
  EXPECT_EQ(notice->text()->text, "+5");
  // Beside the stream's head, where the stone was.
  const glm::vec3 head = Lava::Active->head()->GetTransform().Position();
  EXPECT_NEAR(notice->GetTransform().Position().x, head.x, 1.0f);
  EXPECT_NEAR(notice->GetTransform().Position().y, power_notice::kOffset.y, 0.7f);
  r.Frames(kFps);  // popped, faded and back in its pool
  EXPECT_FALSE(notice->GameObject().ActiveInHierarchy());
  r.ExpectNoErrors();
}

// The hand shows over a new player's first run until they steer; that first steer is saved, so
// the next start of the game never shows it.
TEST(Feel, TheSteeringHintShowsUntilTheFirstSteerAndNeverAfterARestart) {
  const auto dir = TempDir("steer-hint");
  {
    GameRun r({}, dir);
    ASSERT_TRUE(r.Start());
    r.Frames(30);  // the UI is built
    SteerHint* hint = r.Session().World().FindComponent<SteerHint>(true);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->HasSteered());
    EXPECT_EQ(hint->Shown(), 0.0f) << "not before play starts";
    ASSERT_GT(StartLevel(r), 0);
    ASSERT_GT(r.Until([&] { return hint->Shown() == 1.0f; }, kFps), 0);
    EXPECT_EQ(r.Text("Play/SteerHint/Label/Text"), "hold and drag");
    r.Frames(kFps);  // a held finger that does not move is no steer
    r.Play("+0 down 540 800\n+30 up 540 800");
    r.Frames(40);
    EXPECT_EQ(hint->Shown(), 1.0f);
    EXPECT_EQ(SavedInt(dir, SteerHint::kSavedKey, 0), 0);
    r.Play("+0 down 540 800\n+2 move 560 800\n+4 up 560 800");
    ASSERT_GT(r.Until([&] { return hint->HasSteered(); }, kFps), 0);
    ASSERT_GT(r.Until([&] { return hint->Shown() == 0.0f; }, kFps), 0) << "the hint leaves after the first steer";
    r.End();
    EXPECT_EQ(SavedInt(dir, SteerHint::kSavedKey, 0), 1);
  }
  GameRun again({}, dir);
  ASSERT_TRUE(again.Start());
  again.Frames(30);
  SteerHint* hint = again.Session().World().FindComponent<SteerHint>(true);
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->HasSteered());
  ASSERT_GT(StartLevel(again), 0);
  float most = 0.0f;
  again.Until([&] {
    most = std::max(most, hint->Shown());
    return false;
  }, kFps);
  EXPECT_EQ(most, 0.0f);
  again.ExpectNoErrors();
  again.End();
  std::filesystem::remove_all(dir);
}

// Opening the settings while playing dims the play view under "PAUSED" and turns the gear into a
// cross; closing them brings the game back as it was.
TEST(Feel, ThePauseLooksLikeOneAndTheSettingsShowHowToClose) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  auto fadeOf = [&](const std::string& path) {
    engine::Transform* t = r.Session().World().Find("[UI]")->GetTransform().Find(path);
    return t ? t->Object().GetComponent<UiFade>() : nullptr;
  };
  UiFade* shade = fadeOf("Play/PauseShade");
  UiFade* gear = fadeOf("Setting/SettingBg");
  UiFade* cross = fadeOf("Setting/Close");
  ASSERT_TRUE(shade && gear && cross);
  EXPECT_EQ(shade->Alpha(), 0.0f);
  EXPECT_EQ(r.Text("Play/PauseShade/Text"), "PAUSED");
  r.Play("+0 tap Setting/SettingBtn");
  ASSERT_GT(r.UntilState(GameState::Pause, 5), 0);
  ASSERT_GT(r.Until([&] { return shade->Alpha() == 1.0f && cross->Alpha() == 1.0f; }, kFps / 2), 0);
  EXPECT_EQ(gear->Alpha(), 0.0f);
  EXPECT_TRUE(r.Visible("Setting/SettingBtn/VibratorBtn/Label/Text"));
  EXPECT_EQ(r.Text("Setting/SettingBtn/VibratorBtn/Label/Text"), "VIBRATION");
  EXPECT_EQ(r.Text("Setting/SettingBtn/MusicBtn/Label/Text"), "MUSIC");
  r.Play("+0 tap Setting/SettingBtn");
  ASSERT_GT(r.UntilState(GameState::Playing, 5), 0);
  ASSERT_GT(r.Until([&] { return shade->Alpha() == 0.0f && gear->Alpha() == 1.0f; }, kFps / 2), 0);
  EXPECT_EQ(cross->Alpha(), 0.0f);
  r.ExpectNoErrors();
}

// The toggles' labels come and go with their toggles: while a toggle slides out from under the
// gear (or back) and its icon fades, its label is no brighter than the icon, instead of sweeping
// at full strength across the power and progress bars.
TEST(Feel, TheToggleLabelsFadeWithTheirToggles) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  engine::Transform& ui = r.Session().World().Find("[UI]")->GetTransform();
  struct Toggle {
    const char* button;
    const char* label;
  };
  const Toggle toggles[] = {{"Setting/SettingBtn/VibratorBtn", "Setting/SettingBtn/VibratorBtn/Label"},
                            {"Setting/SettingBtn/MusicBtn", "Setting/SettingBtn/MusicBtn/Label"}};
  float brightest = 0.0f;
  auto check = [&](const char* moment, int i) {
    for (const Toggle& t : toggles) {
      engine::Transform* button = ui.Find(t.button);
      engine::Transform* label = ui.Find(t.label);
      ASSERT_TRUE(button && label) << t.label;
      if (!label->Object().ActiveInHierarchy()) continue;
      const float icon = button->Object().GetComponent<engine::Image>()->Alpha();
      const float shown = engine::InheritedGroupAlpha(*label);
      brightest = std::max(brightest, shown);
      EXPECT_LE(shown, icon + 0.25f) << moment << ": " << t.label << " after " << i << " frames";
    }
  };
  r.Play("+0 tap Setting/SettingBtn");
  for (int i = 0; i < kFps / 2; ++i) {
    r.Frames(1);
    check("opening", i);
  }
  EXPECT_EQ(r.State(), GameState::Pause);
  EXPECT_EQ(brightest, 1.0f);  // open, the labels are there in full
  r.Play("+0 tap Setting/SettingBtn");
  for (int i = 0; i < kFps / 2; ++i) {
    r.Frames(1);
    check("closing", i);
  }
  EXPECT_EQ(r.State(), GameState::Playing);
  r.ExpectNoErrors();
}

// A won level: the reward panel names the level and gives stars for the power left; claiming it
// shows the coin counter, which counts up with every coin that lands and ends on the new balance.
TEST(Feel, TheCoinCounterCountsUpWithEveryLandingCoin) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  r.Frames(30);
  r.Play("+0 key F5");  // the developer key that wins the level
  ASSERT_GT(r.Until([&] { return r.Visible("Complete/CompleteBtn"); }, 10 * kFps), 0);
  EXPECT_EQ(r.Text("Complete/TopBg/LevelNumber"), "LEVEL 1");
  const int stars = reward_stars::StarsFor(Power().curPower, Power().power);
  char caption[32];
  EXPECT_EQ(r.Text("Complete/@CompleteImg/PowerLeft"), reward_stars::Caption(Power().curPower, caption, 32));
  EXPECT_GE(stars, 1);
  EXPECT_FALSE(r.Visible("Play/CoinBg")) << "the display is hidden until the claim";

  const int before = ORVEX::Manager::MoneyManager::Instance().Money();
  r.Play("+0 tap Complete/CompleteBtn");
  std::vector<int> shown;
  bool counterVisible = true;
  ASSERT_GT(r.Until([&] {
    if (ORVEX::Manager::LevelManager::Instance().Level() != 0) return true;
    const std::string text = r.Text("Play/CoinBg/CoinAmount");
    if (!r.Visible("Play/CoinBg/CoinAmount")) counterVisible = shown.empty() ? counterVisible : false;
    const int value = std::stoi(text);
    if (shown.empty() || shown.back() != value) shown.push_back(value);
    return false;
  }, 5 * kFps), 0);
  EXPECT_TRUE(counterVisible) << "the counter hid while coins landed";
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), before);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << "step " << i;
  // Twenty coins: nineteen worth 2 and the last worth the rest, each counted as it lands.
  EXPECT_GE(shown.size(), 15u);
  EXPECT_EQ(r.Text("Play/CoinBg/CoinAmount"), std::to_string(before + 50));
  r.ExpectNoErrors();
}

// A reward claimed with the balance almost at the largest the game holds: the counter counts up
// to that largest balance and stops there, as the balance does, never wrapping round.
TEST(Feel, TheCoinCounterStopsAtTheLargestBalance) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  constexpr int kLargest = 2147483647;
  ORVEX::Manager::MoneyManager::Instance().Gain(kLargest - 10);
  r.Play("+0 key F5");  // the developer key that wins the level
  ASSERT_GT(r.Until([&] { return r.Visible("Complete/CompleteBtn"); }, 10 * kFps), 0);
  r.Play("+0 tap Complete/CompleteBtn");
  std::vector<long long> shown;
  ASSERT_GT(r.Until([&] {
    const long long value = std::stoll(r.Text("Play/CoinBg/CoinAmount"));
    if (shown.empty() || shown.back() != value) shown.push_back(value);
    return ORVEX::Manager::LevelManager::Instance().Level() != 0;
  }, 5 * kFps), 0);
  ASSERT_FALSE(shown.empty());
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << "step " << i;
  EXPECT_EQ(shown.back(), kLargest);
  EXPECT_EQ(ORVEX::Manager::MoneyManager::Instance().Money(), kLargest);
  r.ExpectNoErrors();
}

TEST(RewardStars, ComeFromThePowerLeftAtTheGoal) {
  EXPECT_EQ(reward_stars::StarsFor(12.0f, 12.0f), 3);
  EXPECT_EQ(reward_stars::StarsFor(30.0f, 12.0f), 3);
  EXPECT_EQ(reward_stars::StarsFor(11.9f, 12.0f), 2);
  EXPECT_EQ(reward_stars::StarsFor(6.0f, 12.0f), 2);
  EXPECT_EQ(reward_stars::StarsFor(5.9f, 12.0f), 1);
  EXPECT_EQ(reward_stars::StarsFor(0.1f, 12.0f), 1);
  char b[32];
  EXPECT_STREQ(reward_stars::Caption(14.5f, b, 32), "14 power left");
  EXPECT_STREQ(reward_stars::Caption(-1.0f, b, 32), "0 power left");
}

// The progress bar runs from this level's number to the next one's and fills as the stream
// comes nearer the goal.
TEST(Feel, TheProgressBarFillsOnTheWayToTheGoal) {
  GameRun r;
  ASSERT_TRUE(r.Start());
  r.Frames(30);
  EXPECT_EQ(r.Text("Play/Progress/From"), "1");
  EXPECT_EQ(r.Text("Play/Progress/To"), "2");
  LevelProgress* bar = r.Session().World().FindComponent<LevelProgress>(true);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Shown(), 0.0f);
  ASSERT_GT(StartLevel(r), 0);
  r.Frames(2 * kFps);
  const float early = bar->Shown();
  r.Frames(2 * kFps);
  const float later = bar->Shown();
  EXPECT_GT(early, 0.0f);
  EXPECT_GT(later, early);
  // Level 1's goal is 84 units ahead at 4 units a second: two seconds are about a tenth of it.
  EXPECT_NEAR(later - early, 8.0f / 84.0f, 0.03f);
  r.ExpectNoErrors();
}

// Turned while the camera flies in (still Ready), the screen is on its side when play begins:
// the run waits under the notice instead of flowing on unseen, and starts once upright.
TEST(Feel, AScreenTurnedDuringTheFlightInHoldsTheRunFromItsStart) {
  GameRun r;
  ASSERT_TRUE(r.Start());
  r.Frames(30);
  r.TapEmpty();
  r.Frames(20);
  ASSERT_EQ(r.State(), GameState::Ready);  // still flying
  const int w = engine::Screen::Width(), h = engine::Screen::Height();
  engine::Screen::SetSize(h, w);
  ASSERT_GT(r.UntilState(GameState::Pause, 3 * kFps), 0);
  EXPECT_TRUE(r.Visible("TurnPhone/Panel/Text"));
  const glm::vec3 at = Lava::Active->head()->GetTransform().Position();
  const float power = Power().curPower;
  r.Frames(3 * kFps);
  EXPECT_EQ(r.State(), GameState::Pause);
  EXPECT_LT(glm::length(Lava::Active->head()->GetTransform().Position() - at), 1e-4f);
  EXPECT_EQ(Power().curPower, power);
  engine::Screen::SetSize(w, h);
  r.Frames(2);
  EXPECT_EQ(r.State(), GameState::Playing);
  EXPECT_FALSE(r.Visible("TurnPhone/Panel/Text"));
  r.Frames(kFps / 2);
  EXPECT_LT(Lava::Active->head()->GetTransform().Position().x, at.x) << "the stream flows once upright";
  r.ExpectNoErrors();
}

// A screen turned on its side covers the game with "turn your phone" and holds the run; upright
// again, the run goes on from where it stood.
TEST(Feel, ATurnedScreenHoldsTheRunUntilItIsUprightAgain) {
  GameRun r;
  ASSERT_GT(StartPlaying(r), 0);
  r.Frames(kFps / 2);
  const int w = engine::Screen::Width(), h = engine::Screen::Height();
  engine::Screen::SetSize(h, w);  // what the platform does when the phone turns
  r.Frames(2);
  EXPECT_EQ(r.State(), GameState::Pause);
  EXPECT_TRUE(r.Visible("TurnPhone/Panel/Text"));
  EXPECT_EQ(r.Text("TurnPhone/Panel/Text"), TurnPhoneNotice::kText);
  const glm::vec3 at = Lava::Active->head()->GetTransform().Position();
  const float power = Power().curPower;
  r.TapEmpty();  // the notice takes presses: nothing resumes under it
  r.Frames(kFps);
  EXPECT_EQ(r.State(), GameState::Pause);
  EXPECT_EQ(Lava::Active->head()->GetTransform().Position(), at);
  engine::Screen::SetSize(w, h);
  r.Frames(2);
  EXPECT_EQ(r.State(), GameState::Playing);
  EXPECT_FALSE(r.Visible("TurnPhone/Panel/Text"));
  EXPECT_GE(Power().curPower, power - 2.0f * -Power().downValue) << "the run went on, not over";
  r.Frames(kFps / 2);
  EXPECT_LT(Lava::Active->head()->GetTransform().Position().x, at.x) << "the stream flows on from where it stood";
  r.ExpectNoErrors();
}
