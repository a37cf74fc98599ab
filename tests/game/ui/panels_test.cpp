// The play panel and the settings panel in a running world: what they show, how they react to
// states and scene changes, and the settings' open/close with pause, taps and saved choices.
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/services/Haptics.h"
#include "game/core/SaveExtend.h"
#include "game/ui/panels/PlayPanel.h"
#include "game/ui/panels/SettingPanel.h"

using namespace ORVEX::UIFramework;
using uiworld::LevelManager;
using uiworld::MoneyManager;
using uiworld::Options;
using uiworld::UiWorld;

namespace {

// ---- play panel ---------------------------------------------------------------------------------------

TEST(PlayPanel, ShowsTheLevelFromOneAndTheBalanceInDigits) {
  UiWorld w;
  PlayPanel* play = w.Panel<PlayPanel>();
  // The level is counted from 0 and the label adds one, so a fresh world shows 1.
  EXPECT_EQ(play->levelText()->text, "Level 1");
  EXPECT_EQ(play->coinAmount()->text, "0");
  MoneyManager::Instance().Gain(1234567);
  EXPECT_EQ(play->coinAmount()->text, "1234567");
  LevelManager::Instance().NextLevel();
  // No tick lies between the changes and the checks, so both labels must follow within the call
  // itself.
  EXPECT_EQ(play->levelText()->text, "Level 2");
  EXPECT_TRUE(play->gameObject()->ActiveSelf());
  w.ExpectNoErrors();
}

TEST(PlayPanel, StartsFromTheSavedValues) {
  engine::Preferences::Instance().Reset();
  SaveExtend::Save("Level", 6);
  SaveExtend::Save("Money", 30);
  Options o;
  // The values are saved before the world exists, and this flag makes it start from them instead
  // of from nothing; saved level 6 then reads Level 7.
  o.keepPreferences = true;
  UiWorld w(o);
  EXPECT_EQ(w.Panel<PlayPanel>()->levelText()->text, "Level 7");
  EXPECT_EQ(w.Panel<PlayPanel>()->coinAmount()->text, "30");
}

TEST(PlayPanel, HidesOnFailAndCompleteAndASceneChangeShowsItAgain) {
  UiWorld w;
  PlayPanel* play = w.Panel<PlayPanel>();
  // Each end is entered through Playing, and the second round relies on the scene change of the
  // first having shown the panel again.
  for (GameState end : {GameState::Fail, GameState::Complete}) {
    w.gm->Switch(GameState::Playing);
    w.gm->Switch(end);
    EXPECT_FALSE(play->gameObject()->ActiveSelf());
    LevelManager::Instance().NextLevel();  // replaces the level scene
    EXPECT_TRUE(play->gameObject()->ActiveSelf());
  }
}

TEST(PlayPanel, ReadyShowsItAndFadesTheTapHintBackIn) {
  UiWorld w;
  PlayPanel* play = w.Panel<PlayPanel>();
  play->FadeTap(0.0f);
  w.TickSeconds(0.1f);
  const float midway = play->tapText()->Alpha();
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, 1.0f);
  // Together with the first tenth this makes 0.35 s, enough for the whole fade, which was still
  // under way at 0.1 s.
  w.TickSeconds(0.25f);
  EXPECT_EQ(play->tapText()->Alpha(), 0.0f);
  w.gm->Switch(GameState::Playing);
  // Fail hides the panel first, so that Ready has something to bring back while the hint is still
  // at alpha 0.
  w.gm->Switch(GameState::Fail);
  w.gm->Switch(GameState::Ready);
  EXPECT_TRUE(play->gameObject()->ActiveSelf());
  w.TickSeconds(0.35f);
  EXPECT_EQ(play->tapText()->Alpha(), 1.0f);
}

// ---- settings panel -----------------------------------------------------------------------------------

class SettingPanelTest : public ::testing::Test {
 protected:
  // Builds the world on demand so that a test can choose its options first. The panel belongs to
  // the world, so s is valid only as long as w holds that same world.
  void Make(const Options& o = {}) {
    w = std::make_unique<UiWorld>(o);
    s = w->Panel<SettingPanel>();
  }
  // Relative to the settings button, the toggles' parent: 0 lies on the button and negative values
  // are below it.
  float Y(engine::Button* b) const { return b->GetTransform().LocalPosition().y; }
  // True from the first moment of the slide out to the end of the slide back, since only the
  // active flag is read and not the position.
  bool Out(engine::Button* b) const { return b->GameObject().ActiveSelf(); }
  void TapButton() { w->TapNode("Setting/SettingBtn"); }
  // A press where no control is.
  void TapEmpty() { w->Tap({540.0f, 1100.0f}); }

  std::unique_ptr<UiWorld> w;
  SettingPanel* s = nullptr;
};

TEST_F(SettingPanelTest, StartsClosedWithBothOptionsOnWhenNothingIsSaved) {
  Make();
  EXPECT_FALSE(s->setting);
  EXPECT_TRUE(s->vibrator);
  EXPECT_TRUE(s->music);
  EXPECT_FALSE(Out(s->vibratorBtn()));
  EXPECT_FALSE(Out(s->musicBtn()));
  EXPECT_EQ(s->vibratorBtn()->GetTransform().LocalPosition(), glm::vec3(0.0f));
  // Counts the registrations of the whole manager, so a new per-frame listener anywhere in this
  // world changes the number.
  EXPECT_EQ(ORVEX::Manager::UpdateManager::Instance().Count(UpdateMode::Update), 1u);
}

TEST_F(SettingPanelTest, OpeningDuringPlayPausesAndAnOutsideTapClosesAndResumes) {
  Make();
  w->gm->Switch(GameState::Ready);
  w->gm->Switch(GameState::Playing);
  TapButton();
  EXPECT_TRUE(s->setting);
  EXPECT_EQ(w->State(), GameState::Pause);
  // The slide runs on while the game is paused, and 0.4 s covers all of it.
  w->TickSeconds(0.4f);
  EXPECT_TRUE(Out(s->vibratorBtn()));
  EXPECT_EQ(Y(s->vibratorBtn()), -80.0f);
  EXPECT_EQ(Y(s->musicBtn()), -160.0f);
  EXPECT_NEAR(s->settingBg()->GetTransform().LocalEulerAngles().z, 180.0f, 0.01f);
  // Both options on: no off marks.
  EXPECT_FALSE(s->vDisableImg()->GameObject().ActiveSelf());
  EXPECT_FALSE(s->mDisableImg()->GameObject().ActiveSelf());

  TapEmpty();
  EXPECT_FALSE(s->setting);
  EXPECT_EQ(w->State(), GameState::Playing);
  w->TickSeconds(0.4f);
  EXPECT_FALSE(Out(s->vibratorBtn()));
  EXPECT_FALSE(Out(s->musicBtn()));
  EXPECT_EQ(Y(s->vibratorBtn()), 0.0f);
  EXPECT_NEAR(s->settingBg()->GetTransform().LocalEulerAngles().z, 0.0f, 0.01f);
  w->ExpectNoErrors();
}

TEST_F(SettingPanelTest, OpeningAndClosingOutsidePlayLeaveTheStateAlone) {
  Make();
  w->gm->Switch(GameState::Playing);
  w->gm->Switch(GameState::Fail);
  w->gm->Switch(GameState::Ready);  // reached from Fail
  TapButton();
  EXPECT_TRUE(s->setting);
  EXPECT_EQ(w->State(), GameState::Ready);
  w->TickSeconds(0.4f);
  TapButton();
  EXPECT_FALSE(s->setting);
  EXPECT_EQ(w->State(), GameState::Ready);
  // Had opening gone through Pause, lastState would no longer be Fail; and a close that returned
  // to the last state would have ended in Fail.
  EXPECT_EQ(w->gm->lastState(), GameState::Fail);
}

TEST_F(SettingPanelTest, TwoQuickTapsEndWithTheTogglesHidden) {
  Make();
  TapButton();
  EXPECT_TRUE(Out(s->vibratorBtn()));
  // While the toggles still lie on the button they take the press; a tenth of a second later
  // they have slid clear of it, still on their way out.
  w->TickSeconds(0.08f);
  TapButton();
  EXPECT_FALSE(s->setting);
  // The second tap finds the toggles part of the way out, so closing has to start from there and
  // not from -80 and -160.
  EXPECT_LT(Y(s->vibratorBtn()), 0.0f);
  w->TickSeconds(0.4f);
  EXPECT_FALSE(Out(s->vibratorBtn()));
  EXPECT_FALSE(Out(s->musicBtn()));
  EXPECT_EQ(Y(s->vibratorBtn()), 0.0f);
  EXPECT_EQ(Y(s->musicBtn()), 0.0f);
  // The slide out was killed: nothing moves the toggles out again later.
  w->TickSeconds(0.5f);
  EXPECT_EQ(Y(s->musicBtn()), 0.0f);
  EXPECT_FALSE(Out(s->musicBtn()));
}

TEST_F(SettingPanelTest, AToggleChangesOnlyItsOptionAndKeepsThePanelOpen) {
  Make();
  TapButton();
  w->TickSeconds(0.4f);
  w->TapNode("Setting/SettingBtn/MusicBtn");
  EXPECT_TRUE(s->setting);
  EXPECT_FALSE(s->music);
  EXPECT_TRUE(s->vibrator);
  EXPECT_TRUE(s->mDisableImg()->GameObject().ActiveSelf());
  EXPECT_FALSE(s->vDisableImg()->GameObject().ActiveSelf());
  // The default is the opposite of the expected value, so a choice that was never saved fails the
  // check; the same holds for the reads below.
  EXPECT_EQ(SaveExtend::GetInt("MusicEnable", 1), 0);

  w->TapNode("Setting/SettingBtn/VibratorBtn");
  EXPECT_TRUE(s->setting);
  EXPECT_FALSE(s->vibrator);
  EXPECT_TRUE(s->vDisableImg()->GameObject().ActiveSelf());
  // The vibration choice is the haptics service's own switch too.
  EXPECT_EQ(SaveExtend::GetInt("VibratorEnable", 1), 0);
  EXPECT_FALSE(engine::Haptics::Instance().Enabled());

  w->TapNode("Setting/SettingBtn/MusicBtn");
  EXPECT_TRUE(s->music);
  EXPECT_FALSE(s->mDisableImg()->GameObject().ActiveSelf());
  EXPECT_EQ(SaveExtend::GetInt("MusicEnable", 0), 1);
}

TEST_F(SettingPanelTest, BothChoicesSurviveARestart) {
  Make();
  TapButton();
  w->TickSeconds(0.4f);
  w->TapNode("Setting/SettingBtn/MusicBtn");
  w->TapNode("Setting/SettingBtn/VibratorBtn");
  // The old world has to go before Make builds the next one, because assigning to w would create
  // the new world while the old still lived. From here until Make, s must not be used.
  w.reset();

  Options again;
  again.keepPreferences = true;
  Make(again);
  EXPECT_FALSE(s->music);
  EXPECT_FALSE(s->vibrator);
  TapButton();
  EXPECT_TRUE(s->mDisableImg()->GameObject().ActiveSelf());
  EXPECT_TRUE(s->vDisableImg()->GameObject().ActiveSelf());
  w->TickSeconds(0.4f);
  EXPECT_EQ(s->mDisableImg()->Alpha(), 1.0f);
}

TEST_F(SettingPanelTest, HiddenOnFailAndCompleteShownOnReadyWithoutClosing) {
  Make();
  TapButton();
  for (GameState end : {GameState::Fail, GameState::Complete}) {
    w->gm->Switch(GameState::Playing);
    w->gm->Switch(end);
    EXPECT_FALSE(s->gameObject()->ActiveSelf());
    // Hiding the panel is not closing it: the open flag has to last through both rounds.
    EXPECT_TRUE(s->setting);
    w->gm->Switch(GameState::Ready);
    EXPECT_TRUE(s->gameObject()->ActiveSelf());
  }
}

}  // namespace
