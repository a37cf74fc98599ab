// The result panels in a running world: the reward shown and claimed through a real coin flight,
// paid once, the level advanced; the retry that keeps level and balance.
#include <gtest/gtest.h>

#include <vector>

#include "UiWorld.h"
#include "game/core/SaveExtend.h"
#include "game/ui/coins/CoinTween.h"
#include "game/ui/panels/CompletePanel.h"
#include "game/ui/panels/FailPanel.h"
#include "game/ui/panels/PlayPanel.h"
#include "game/ui/panels/SettingPanel.h"

using namespace ORVEX::UIFramework;
using uiworld::LevelManager;
using uiworld::MoneyManager;
using uiworld::Options;
using uiworld::UiWorld;

namespace {

// Plays the two endings of a level through real taps and ticks. The fixture saves a level and a
// balance, builds a world on them and brings the game to Complete; its tests then call Show
// themselves, since the state alone leaves the panel hidden. A claim sends out coins, each landing
// adds its share to received, and with the last one the balance is paid, the level advances and
// the panel hides. The function below skips empty slots and coins at rest, so its count can be
// lower than the size of the list.
int FlyingCoins(const CoinTweenPanel& panel) {
  int n = 0;
  for (const auto& c : panel.coinTweens())
    if (c && c->Flying()) ++n;
  return n;
}

class CompletePanelTest : public ::testing::Test {
 protected:
  // Saving comes before the world is built, since the managers start from the saved values; level
  // counts from 0, so Make(9) is the tenth level.
  void Make(int level = 0, int money = 0) {
    engine::Preferences::Instance().Reset();
    SaveExtend::Save("Level", level);
    SaveExtend::Save("Money", money);
    Options o;
    o.keepPreferences = true;
    w = std::make_unique<UiWorld>(o);
    complete = w->Panel<CompletePanel>();
    w->coins->onReceivedCoin.Add(engine::Delegate<void(int)>::Lambda(this, [this](int v) { received.push_back(v); }));
    // The level was won: the game is in Complete and the overview has exploded.
    w->gm->Switch(GameState::Playing);
    w->gm->Switch(GameState::Complete);
    // Set by hand to what a won level leaves behind, so that the claim has something to put back.
    w->overview->origin->SetActive(false);
    w->overview->explode->SetActive(true);
  }
  engine::ParticleSystem* StarBurst() const {
    return complete->gameObject()->GetTransform().Find("@CompleteImg/WhiteStarExplosionFX")->Object().GetComponent<engine::ParticleSystem>();
  }
  void Claim() { w->TapNode("Complete/CompleteBtn"); }

  std::unique_ptr<UiWorld> w;
  CompletePanel* complete = nullptr;
  std::vector<int> received;
};

TEST_F(CompletePanelTest, StartsHiddenAndShowsTheRewardOfTheLevel) {
  Make(0);
  EXPECT_FALSE(complete->gameObject()->ActiveSelf());
  complete->Show();
  EXPECT_TRUE(complete->gameObject()->ActiveSelf());
  // The reward is 50 for each level reached: level 0 gives 50, level 1 gives 100 and level 9 gives
  // 500.
  EXPECT_EQ(complete->award, 50);
  EXPECT_EQ(complete->coinTxt()->text, "$ 50");
  EXPECT_EQ(complete->completeBtnText()->PlainText(), "CLAIM");
  EXPECT_EQ(complete->completeBtnText()->LetterEffects().front(), engine::AnimatedText::kBounce);
  EXPECT_FALSE(complete->isComplete);
}

TEST_F(CompletePanelTest, TheClaimFliesTwentyCoinsAndPaysOnceWhenTheLastLands) {
  Make(0, 20);
  complete->Show();
  Claim();
  EXPECT_TRUE(complete->isComplete);
  EXPECT_TRUE(StarBurst()->IsPlaying());
  EXPECT_EQ(FlyingCoins(*w->coins), 20);
  Claim();  // a second tap before the coins land
  EXPECT_EQ(FlyingCoins(*w->coins), 20);
  EXPECT_EQ(w->coins->coinTweens().size(), 20u);

  // Coin 19 is the fastest; the balance waits for coin 0.
  w->TickSeconds(0.8f);
  // Some coins have landed by now, yet neither balance nor level may move: the payment is not
  // spread over the landings.
  EXPECT_FALSE(received.empty());
  EXPECT_EQ(MoneyManager::Instance().Money(), 20);
  EXPECT_EQ(LevelManager::Instance().Level(), 0);
  w->TickSeconds(0.3f);
  ASSERT_EQ(received.size(), 20u);
  // 50 over 20 coins is 2 each with 10 left over, and coin 0 carries the rest: 19 * 2 + 12 = 50.
  EXPECT_EQ(received.back(), 12);  // coin 0, last to land
  for (size_t i = 0; i + 1 < received.size(); ++i) EXPECT_EQ(received[i], 2);
  EXPECT_EQ(MoneyManager::Instance().Money(), 70);
  EXPECT_EQ(w->Panel<PlayPanel>()->coinAmount()->text, "70");
  EXPECT_EQ(LevelManager::Instance().Level(), 1);
  EXPECT_EQ(w->Panel<PlayPanel>()->levelText()->text, "Level 2");
  EXPECT_FALSE(complete->gameObject()->ActiveSelf());
  EXPECT_TRUE(w->overview->origin->ActiveSelf());
  EXPECT_FALSE(w->overview->explode->ActiveSelf());

  // Another second would bring in a second payment if the extra tap had started one.
  w->TickSeconds(1.0f);
  EXPECT_EQ(MoneyManager::Instance().Money(), 70);
  EXPECT_EQ(SaveExtend::GetInt("Money", 0), 70);
  w->ExpectNoErrors();
}

TEST_F(CompletePanelTest, TheTenthLevelPaysFiveHundred) {
  Make(9);
  complete->Show();
  EXPECT_EQ(complete->coinTxt()->text, "$ 500");
  Claim();
  w->TickSeconds(1.2f);
  EXPECT_EQ(MoneyManager::Instance().Money(), 500);
  // 500 divides evenly by 20, so here the last coin carries a plain 25 with no rest added.
  EXPECT_EQ(received.back(), 25);
}

TEST_F(CompletePanelTest, ShowingItAgainRearmsTheClaim) {
  Make(0);
  complete->Show();
  Claim();
  w->TickSeconds(1.5f);  // paid, next level; the first coins have faded back to the pool
  w->gm->Switch(GameState::Playing);
  w->gm->Switch(GameState::Complete);
  complete->Show();
  EXPECT_FALSE(complete->isComplete);
  EXPECT_EQ(complete->coinTxt()->text, "$ 100");
  Claim();
  EXPECT_TRUE(complete->isComplete);
  EXPECT_EQ(w->coins->coinTweens().size(), 20u) << "the second burst reuses the first one's coins";
  w->TickSeconds(1.2f);
  // 50 from level 0 and 100 from level 1.
  EXPECT_EQ(MoneyManager::Instance().Money(), 150);
  EXPECT_EQ(LevelManager::Instance().Level(), 2);
}

TEST(FailPanel, ShowsOnFailAndItsRetryKeepsLevelAndBalance) {
  engine::Preferences::Instance().Reset();
  SaveExtend::Save("Level", 3);
  SaveExtend::Save("Money", 40);
  Options o;
  o.keepPreferences = true;
  o.withCamera = true;
  UiWorld w(o);
  ASSERT_EQ(w.State(), GameState::Ready);  // the camera's reset at start-up
  FailPanel* fail = w.Panel<FailPanel>();
  EXPECT_FALSE(fail->gameObject()->ActiveSelf());

  w.gm->Switch(GameState::Fail);  // ignored while Ready
  EXPECT_FALSE(fail->gameObject()->ActiveSelf());
  w.gm->Switch(GameState::Playing);
  w.gm->Switch(GameState::Fail);
  EXPECT_TRUE(fail->gameObject()->ActiveSelf());
  EXPECT_EQ(fail->failBtnText()->PlainText(), "TRY AGAIN");
  EXPECT_FALSE(w.Panel<PlayPanel>()->gameObject()->ActiveSelf());
  EXPECT_FALSE(w.Panel<SettingPanel>()->gameObject()->ActiveSelf());

  // Kept to compare by address: a retry has to reuse the scene, whereas NextLevel replaces it.
  Scene* scene = w.sm->Scene();
  w.TapNode("Fail/FailBtn");
  EXPECT_FALSE(fail->gameObject()->ActiveSelf());
  w.TickSeconds(1.6f);  // the camera's way back to the overview
  EXPECT_EQ(w.State(), GameState::Ready);
  EXPECT_EQ(w.sm->Scene(), scene);
  EXPECT_EQ(LevelManager::Instance().Level(), 3);
  EXPECT_EQ(MoneyManager::Instance().Money(), 40);
  EXPECT_TRUE(w.Panel<PlayPanel>()->gameObject()->ActiveSelf());
  EXPECT_TRUE(w.Panel<SettingPanel>()->gameObject()->ActiveSelf());
  w.ExpectNoErrors();
}

}  // namespace
