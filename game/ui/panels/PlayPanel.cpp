// The heads-up display: level number, coin balance, tap hint, and the start of coin flights.
#include "game/ui/panels/PlayPanel.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/tween/TransformTweens.h"
#include "engine/ui/UiTweens.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/core/SceneManager.h"
#include "game/framework/Extend.h"
#include "game/ui/WinAttribute.h"
#include "game/ui/coins/CoinTweenPanel.h"
#include "game/ui/panels/CoinUI.h"

namespace ORVEX::UIFramework {

using ORVEX::Manager::GameManager;

void PlayPanel::Awake() {
  UIComponent::Awake();
  ORVEX::Manager::MoneyManager::Instance().RegistOnMoneyChangeAction(
      engine::Delegate<void(int)>::Bind<&PlayPanel::UpdateMoneyAmount>(this));
  ORVEX::Manager::LevelManager::Instance().RegistOnLevelChangeAction(
      engine::Delegate<void(int)>::Bind<&PlayPanel::UpdateLevelText>(this));
  // A scene change shows the panel without touching the tap hint; only the Ready action also fades
  // the hint in.
  ORVEX::Manager::SceneManager::Instance().RegistOnSceneChangeAction(
      engine::Delegate<void()>::Bind<&PlayPanel::ShowPanel>(this));
  GameManager& gm = GameManager::Instance();
  gm.RegistStateAction(GameState::Ready, engine::Delegate<void()>::Bind<&PlayPanel::OnReady>(this));
  gm.RegistStateAction(GameState::Fail, engine::Delegate<void()>::Bind<&PlayPanel::HidePanel>(this));
  gm.RegistStateAction(GameState::Complete, engine::Delegate<void()>::Bind<&PlayPanel::HidePanel>(this));
}

void PlayPanel::OnReady() {
  Show();
  FadeTap(1.0f);
}

void PlayPanel::FadeTap(float value) {
  if (TapText) engine::tween::FadeAlpha(*TapText, value, 0.3f);
}

// Replaces the count instead of adding to it. If 100 was shown and coins worth 20 have landed, the
// counter reads 120, and a balance change to 120 leaves it there, so the landed coins are not
// counted twice.
void PlayPanel::UpdateMoneyAmount(int amount) {
  countShown_ = amount;
  ShowCount();
}

void PlayPanel::ShowCount() {
  // Long balances shrink to stay inside the counter's rectangle, which keeps clear of the icon.
  if (CoinAmount) countText_.Show(*CoinAmount, std::to_string(countShown_));
}

// Changes only what is displayed, not the saved balance. The sum is made in long long before it is
// clamped, so INT_MAX - 2 plus 5 ends at INT_MAX instead of overflowing.
void PlayPanel::OnCoinLanded(int coin) {
  // The counter never runs past the largest balance (the balance itself stops there).
  countShown_ = static_cast<int>(std::min<long long>(static_cast<long long>(countShown_) + coin, INT_MAX));
  ShowCount();
  if (CoinImg) {
    engine::Transform& icon = CoinImg->GetTransform();
    // The enlarged scale is set outright, not multiplied onto the current one, so coins landing
    // less than 0.15 s apart do not make the icon grow further with each pop.
    icon.SetLocalScale(glm::vec3(1.3f));
    engine::tween::ScaleTo(icon, glm::vec3(1.0f), 0.15f);
  }
}

// Levels count from zero, so level 0 reads "Level 1". The value is widened before the addition so
// that even INT_MAX can be incremented.
void PlayPanel::UpdateLevelText(int level) {
  if (LevelText) LevelText->SetText("Level " + std::to_string(static_cast<long long>(level) + 1));
}

void PlayPanel::CoinTween(const glm::vec2& position, int count, std::function<void()> callback) {
  CoinTweenPanel* panel = CoinUI::Panel();
  if (!panel || !CoinImg) {
    // Without a coin flight the reward must still be paid.
    Extend::Error("PlayPanel: no coin flight panel; the coins are paid without flying");
    // On this path the callback runs before CoinTween returns, so a caller must have its own state
    // ready before making the call.
    if (callback) callback();
    return;
  }
  // The listener is added at the first burst and the flag keeps later bursts from adding it again;
  // a second registration would count every landed coin twice.
  if (!countingCoins_) {
    panel->onReceivedCoin.Add(engine::Delegate<void(int)>::Bind<&PlayPanel::OnCoinLanded>(this));
    countingCoins_ = true;
  }
  panel->ShowCoins(position, &CoinImg->GetTransform(), count, 1, std::move(callback), 1.0f);
}

::CoinTween* PlayPanel::CoinTweenSingle(const glm::vec2& position, int count, std::function<void()> callback) {
  CoinTweenPanel* panel = CoinUI::Panel();
  if (!panel || !CoinImg) {
    Extend::Error("PlayPanel: no coin flight panel; the coin is paid without flying");
    if (callback) callback();
    // Null means the callback has already run and there is no flight to follow, so callers have to
    // check the pointer before using it.
    return nullptr;
  }
  return panel->ShowSingleCoin(position, &CoinImg->GetTransform(), count, 0, 2.0f, std::move(callback), 1.0f);
}

void PlayPanel::Declare() {
  // The window attribute ties this type to WinEnum::Play and to the layout whose nodes
  // PlayPanelProp names.
  engine::reflect::Register<PlayPanel, PlayPanelProp>("PlayPanel", "ORVEX::UIFramework::PlayPanel")
      .Attr(WinAttribute::Make(WinEnum::Play, "UI/Play", WinType::Normal, 3));
}

}  // namespace ORVEX::UIFramework

EMBER_REGISTER(PlayPanel) { ORVEX::UIFramework::PlayPanel::Declare(); }
