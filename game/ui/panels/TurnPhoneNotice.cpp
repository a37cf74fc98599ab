// The landscape notice and its pause.
#include "game/ui/panels/TurnPhoneNotice.h"

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameManager.h"
#include "game/framework/Extend.h"
#include "game/ui/coins/CoinTweenPanel.h"
#include "game/ui/panels/CoinUI.h"

using ORVEX::Manager::GameManager;

void TurnPhoneNotice::OnCreate() {
  if (engine::Transform* t = GetTransform().Find("Panel")) panel_ = &t->Object();
  if (engine::Transform* t = GetTransform().Find("Panel/Text"))
    if (auto* text = t->Object().GetComponent<engine::Text>()) text->SetText(kText);
  if (engine::Transform* t = GetTransform().Find("Panel/Hint"))
    if (auto* text = t->Object().GetComponent<engine::Text>()) text->SetText(kHint);
  if (engine::SceneObject* p = panel_.Get()) p->SetActive(false);
}

void TurnPhoneNotice::OnStart() {
  // Out from under the settings panel (hidden after a level ends) to the UI root, over every
  // panel and under only the flying coins; it keeps its full-screen layout there.
  if (engine::SceneObject* root = GetWorld().Find("[UI]")) {
    GetTransform().SetParent(&root->GetTransform(), false);
    GetTransform().SetAsLastSibling();
    CoinTweenPanel* coins = CoinUI::Panel();
    if (coins && coins->GetTransform().Parent() == &root->GetTransform()) coins->GetTransform().SetAsLastSibling();
  }
}

void TurnPhoneNotice::OnFrame() {
  const bool landscape = IsLandscape(engine::Screen::Width(), engine::Screen::Height());
  if (landscape != showing_) {
    SetShowing(landscape);
    return;
  }
  // Turned while the camera flew in, the screen is still on its side when play begins: the run
  // waits under the notice as one that was already running does.
  GameManager& gm = GameManager::Instance();
  if (showing_ && gm.state == GameState::Playing) {
    gm.Switch(GameState::Pause);
    pausedPlay_ = gm.state == GameState::Pause;
  }
}

void TurnPhoneNotice::SetShowing(bool on) {
  showing_ = on;
  if (engine::SceneObject* p = panel_.Get()) p->SetActive(on);
  GameManager& gm = GameManager::Instance();
  if (on) {
    Extend::Log("Screen turned: play waits for it to be upright");
    pausedPlay_ = gm.state == GameState::Playing;
    if (pausedPlay_) gm.Switch(GameState::Pause);
    return;
  }
  // Only a pause of our own is undone: the settings may have paused the game meanwhile.
  if (pausedPlay_ && gm.state == GameState::Pause) gm.Switch(GameState::Playing);
  pausedPlay_ = false;
}

EMBER_REGISTER(TurnPhoneNotice) {
  engine::reflect::Register<TurnPhoneNotice, engine::Component>("TurnPhoneNotice", "TurnPhoneNotice");
}
