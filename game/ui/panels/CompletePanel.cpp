// The reward of a won level and its claim.
#include "game/ui/panels/CompletePanel.h"

#include <string>

#include "game/core/GameManager.h"
#include "game/core/GlobalScene.h"
#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/core/PendingWin.h"
#include "game/core/SceneManager.h"
#include "game/framework/Extend.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/ui/UIManager.h"
#include "game/ui/WinAttribute.h"
#include "game/ui/panels/PlayPanel.h"
#include "game/ui/panels/RewardStars.h"

namespace ORVEX::UIFramework {

namespace {
const glm::vec4 kStarLit{1.0f, 0.827f, 0.42f, 1.0f};
const glm::vec4 kStarUnlit{0.23f, 0.16f, 0.13f, 1.0f};
}  // namespace

void CompletePanel::Awake() {
  UIComponent::Awake();
  if (CompleteBtn) CompleteBtn->AddListener(engine::Delegate<void()>::Bind<&CompletePanel::OnClaim>(this));
  ORVEX::Manager::GameManager::Instance().RegistStateAction(
      GameState::Complete, engine::Delegate<void()>::Bind<&CompletePanel::RecordWin>(this));
  Hide();
}

void CompletePanel::RecordWin() {
  // On disk at the end of this frame: a kill before the last coin lands is paid at the next start.
  ORVEX::Manager::PendingWin::Record(ORVEX::Manager::LevelManager::Instance().Level());
}

void CompletePanel::Show() {
  UIComponent::Show();
  isComplete = false;
  award = ORVEX::Manager::PendingWin::AwardFor(ORVEX::Manager::LevelManager::Instance().Level());
  // A large reward shrinks to stay clear of the coin beside it.
  if (CoinTxt) awardText_.Show(*CoinTxt, "$ " + std::to_string(award));
  if (CompleteBtnText) CompleteBtnText->ShowText("<bounce>CLAIM</bounce>");
  ShowLevelAndStars();
}

void CompletePanel::ShowLevelAndStars() {
  const int level = ORVEX::Manager::LevelManager::Instance().Level();
  if (LevelNumber) LevelNumber->SetText("LEVEL " + std::to_string(static_cast<long long>(level) + 1));
  // The lava stopped at the goal, so its power is what it arrived with.
  const Lava* lava = Lava::Active.Get();
  const LavaBehaviour* b = lava ? lava->behaviour() : nullptr;
  const float left = b ? b->curPower : 0.0f;
  stars = reward_stars::StarsFor(left, b ? b->power : 0.0f);
  engine::Image* row[] = {Star1, Star2, Star3};
  for (int i = 0; i < reward_stars::kMost; ++i)
    if (row[i]) row[i]->color = i < stars ? kStarLit : kStarUnlit;
  char caption[32];
  if (PowerLeft) PowerLeft->SetText(reward_stars::Caption(left, caption, sizeof caption));
}

void CompletePanel::OnClaim() {
  if (isComplete) return;
  isComplete = true;
  if (WhiteStarExplosionFX) WhiteStarExplosionFX->Play();
  PlayPanel* play = UIManager::Instance().Get<PlayPanel>();
  const glm::vec2 from = CoinRect ? CoinRect->AnchoredPosition() : glm::vec2(0.0f);
  if (!play) {
    // No display to fly into: pay at once instead of losing the reward.
    OnCoinsArrived();
    return;
  }
  play->CoinTween(from, award, [this] { OnCoinsArrived(); });
  // The counter the coins fly into shows while they land and counts up with each one.
  play->Show();
}

void CompletePanel::OnCoinsArrived() {
  ORVEX::Manager::MoneyManager::Instance().Gain(award);
  if (GlobalScene* overview = ORVEX::Manager::SceneManager::Instance().globalScene.Get())
    overview->Reset();
  else
    Extend::Error("CompletePanel: the scene manager has no overview scene to reset");
  ORVEX::Manager::LevelManager::Instance().NextLevel();
  // Paid and advanced: the same frame's flush writes "Level", "Money" and the cleared win together.
  ORVEX::Manager::PendingWin::Clear();
  Hide();
}

void CompletePanel::Declare() {
  engine::reflect::Register<CompletePanel, CompletePanelProp>("CompletePanel", "ORVEX::UIFramework::CompletePanel")
      .Attr(WinAttribute::Make(WinEnum::Complete, "UI/Complete", WinType::Normal, 1));
}

}  // namespace ORVEX::UIFramework

EMBER_REGISTER(CompletePanel) { ORVEX::UIFramework::CompletePanel::Declare(); }
