// Reaching the coin flight panel, and keeping it drawn over the panels.
#include "game/ui/panels/CoinUI.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"
#include "game/ui/UIManager.h"
#include "game/ui/coins/CoinTweenPanel.h"

namespace {
engine::Ref<CoinTweenPanel> g_panel;
const bool kResetRegistered = (engine::World::AddResetHook([] { g_panel = nullptr; }), true);
}  // namespace

CoinTweenPanel* CoinUI::Panel() { return g_panel.Get(); }

void CoinUI::OnCreate() {
  g_panel = GetComponent<CoinTweenPanel>();
  // Held by handle: the panel may be gone by the time the UI is built.
  engine::Ref<CoinUI> self = this;
  ORVEX::UIFramework::UIManager::Instance().RegistAfterUIIInitAction(engine::Delegate<void()>::Lambda(this, [self] {
    if (CoinUI* ui = self.Get()) ui->SetLast();
  }));
}

void CoinUI::SetLast() { GetTransform().SetAsLastSibling(); }

EMBER_REGISTER(CoinUI) { engine::reflect::Register<CoinUI, engine::Component>("CoinUI", "CoinUI"); }
