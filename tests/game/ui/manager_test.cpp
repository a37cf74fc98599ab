// The panel registry: discovery and filing at start-up, lookups by class before and after it,
// destruction, the matchable rectangles, the after-init actions and the stacking of the panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiWorld.h"
#include "game/ui/UIDataManager.h"
#include "game/ui/panels/CompletePanel.h"
#include "game/ui/panels/FailPanel.h"
#include "game/ui/panels/PlayPanel.h"
#include "game/ui/panels/SettingPanel.h"

using namespace ORVEX::UIFramework;
using uiworld::Options;
using uiworld::UiWorld;

namespace {

// Puts the panel registry through its life in small running worlds and judges it by what it
// returns and by what it logs. Two tests take their options from NotBuilt, so that they can act
// before calling Initialize themselves; the others with a UiWorld get one that has already started
// up. UIManager finds panels by class and UIDataManager keeps the window data of the same panels,
// so destroying one has to clear both. The red message below is left open at the end: alone it
// matches a miss of any panel, and with a class name and closing tag it matches just one.
const std::string kRedMissing = "<color=#FF0000>UI dont contains ";

Options NotBuilt() {
  Options o;
  o.startUp = false;
  return o;
}

TEST(UIManager, GetBeforeStartUpLogsAndGivesNothingAfterwardsThePanel) {
  UiWorld w(NotBuilt());
  EXPECT_EQ(UIManager::Instance().Get<PlayPanel>(), nullptr);
  EXPECT_EQ(w.log.Count(engine::LogLevel::Info, kRedMissing + "PlayPanel</color>"), 1);
  EXPECT_TRUE(UIManager::Instance().MatchableColleation().empty());

  UIManager::Instance().Initialize();
  PlayPanel* play = UIManager::Instance().Get<PlayPanel>();
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->gameObject()->Name(), "Play");
  EXPECT_NE(UIManager::Instance().Get<CompletePanel>(), nullptr);
  EXPECT_NE(UIManager::Instance().Get<FailPanel>(), nullptr);
  EXPECT_NE(UIManager::Instance().Get<SettingPanel>(), nullptr);
  // The one miss is the lookup before Initialize; the four lookups after it added none.
  EXPECT_EQ(w.log.Count(kRedMissing), 1);
}

TEST(UIManager, StartUpFilesEveryPanelWithItsWindowData) {
  UiWorld w;
  UIDataManager& data = UIDataManager::Instance();
  EXPECT_EQ(data.Count(), 4u);
  EXPECT_EQ(data.GetUIData(w.Panel<CompletePanel>()).ToString(), "Complete: path => UI/Complete, type => Normal");
  EXPECT_EQ(data.GetUIData(w.Panel<SettingPanel>()).name, "SettingPanel");
  w.ExpectNoErrors();
}

TEST(UIManager, PanelsStackInDeclarationOrderWithTheCoinPanelOnTop) {
  UiWorld w;
  std::vector<std::string> names;
  for (engine::Transform* c : w.uiRoot->GetTransform().Children()) names.push_back(c->Object().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"UICamera", "Complete", "Fail", "Play", "Setting", "TurnPhone", "CoinPanel"}));
  EXPECT_EQ(CoinUI::Panel(), w.coins);
}

TEST(UIManager, TheOnlyMatchableRectangleIsTheRewardCard) {
  UiWorld w;
  const std::vector<engine::RectTransform*> list = UIManager::Instance().MatchableColleation();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->GameObject().Name(), "@CompleteImg");
  // A new list each time: the registry itself is not changed.
  EXPECT_EQ(UIManager::Instance().MatchableColleation().size(), 1u);
}

TEST(UIManager, DestoryRemovesThePanelItsLayoutAndItsWindowData) {
  UiWorld w;
  FailPanel* fail = w.Panel<FailPanel>();
  // Taken before the destruction, because a Ref reads as null once its object is gone, while the
  // plain pointer fail keeps its old value and serves below only as a key.
  engine::Ref<engine::SceneObject> layout = fail->gameObject();
  UIManager::Instance().Destory<FailPanel>();
  w.Tick();
  EXPECT_EQ(layout.Get(), nullptr);
  EXPECT_FALSE(UIDataManager::Instance().Contains(fail));
  EXPECT_EQ(UIManager::Instance().Get<FailPanel>(), nullptr);
  EXPECT_EQ(w.log.Count(kRedMissing + "FailPanel</color>"), 1);
  // Not filed any more: a second call is silent, and Fail no longer reaches the old controls.
  UIManager::Instance().Destory<FailPanel>();
  w.gm->Switch(GameState::Playing);
  w.gm->Switch(GameState::Fail);
  w.ExpectNoErrors();
}

TEST(UIManager, AfterInitActionsRunOnceWhenEveryPanelExistsAndLateOnesNever) {
  UiWorld w(NotBuilt());
  int early = 0;
  int late = 0;
  size_t panelsSeen = 0;
  UIManager::Instance().RegistAfterUIIInitAction(engine::Delegate<void()>::Lambda(&early, [&] {
    ++early;
    // Counting inside the action shows when it ran: 4 means that every panel was filed by then.
    panelsSeen = UIManager::Instance().Count();
  }));
  EXPECT_EQ(early, 0);
  UIManager::Instance().Initialize();
  EXPECT_EQ(early, 1);
  EXPECT_EQ(panelsSeen, 4u);
  UIManager::Instance().RegistAfterUIIInitAction(engine::Delegate<void()>::Lambda(&late, [&] { ++late; }));
  // The panels made the state machine, whose start-up finds the UI built already.
  w.Tick(3);
  // The warning proves that a second Initialize was really tried, so early staying at 1 and late
  // at 0 are results of that attempt.
  EXPECT_EQ(w.log.Count(engine::LogLevel::Warn, "Initialize has already run"), 1);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(early, 1);
}

TEST(UIManager, AMissingUiRootIsReported) {
  engine::World world;
  // The sink has to exist before the first Instance call, which reports the missing root; a bare
  // World has no UI root.
  engine::CaptureSink log;
  UIManager::Instance();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "[UI] 不存在！"), 1);
  EXPECT_EQ(UI::Root(), nullptr);
}

}  // namespace
