// Canvas-group fades that follow the game's state and the settings panel.
#include "game/ui/panels/UiFade.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/panels/SettingPanel.h"

bool UiFade::Holds(const std::string& when) {
  const GameState state = ORVEX::Manager::GameManager::Instance().state;
  if (when == "paused") return state == GameState::Pause;
  if (when == "notComplete") return state != GameState::Complete;
  // The panels are still being made while the first fades are set up: ask only once they are.
  auto& ui = ORVEX::UIFramework::UIManager::Instance();
  const auto* settings = ui.Initialized() ? ui.Get<ORVEX::UIFramework::SettingPanel>() : nullptr;
  const bool open = settings && settings->setting;
  if (when == "settingsOpen") return open;
  // The power and progress bars: not over the reward, and out of the way of the open settings.
  if (when == "hud") return state != GameState::Complete && !open;
  if (when == "settingsClosed") return !open;
  return false;
}

float UiFade::Alpha() const { return group_ ? group_->alpha : 0.0f; }

void UiFade::OnCreate() {
  engine::CanvasGroup* g = GetComponent<engine::CanvasGroup>();
  if (!g) g = GameObject().AddComponent<engine::CanvasGroup>();
  g->blocksRaycasts = takesPresses;
  g->interactable = takesPresses;
  g->alpha = Holds(when) ? 1.0f : 0.0f;
  group_ = g;
}

void UiFade::OnFrame() {
  engine::CanvasGroup* g = group_.Get();
  if (!g) return;
  const float target = Holds(when) ? 1.0f : 0.0f;
  if (g->alpha == target) return;
  // Real time: the pause shade must come in while the game's time stands still.
  const float step = seconds > 0.0f ? engine::Time::UnscaledDeltaTime() / seconds : 1.0f;
  g->alpha = g->alpha < target ? std::min(target, g->alpha + step) : std::max(target, g->alpha - step);
}

EMBER_REGISTER(UiFade) {
  engine::reflect::Register<UiFade, engine::Component>("UiFade", "UiFade")
      .Field("when", &UiFade::when)
      .Field("seconds", &UiFade::seconds)
      .Field("takesPresses", &UiFade::takesPresses);
}
