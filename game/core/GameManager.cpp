// State switching and the registry entries of the state types.
#include "game/core/GameManager.h"

#include "engine/reflect/TypeRegistry.h"

namespace ORVEX::Manager {

void GameManager::Switch(GameState next) {
  if (next == GameState::Fail && state == GameState::Ready) return;
  auto it = StateActionMap.find(next);
  // Invoke runs over the list as it stands now, so actions may register further actions.
  if (it != StateActionMap.end() && !it->second.Empty()) it->second.Invoke();
  lastState_ = state;
  state = next;
}

void GameManager::RegistStateAction(GameState s, const StateAction& action) { StateActionMap[s].Add(action); }

void GameManager::RemoveStateAction(GameState s, const StateAction& action) {
  auto it = StateActionMap.find(s);
  if (it != StateActionMap.end()) it->second.RemoveLast(action);
}

size_t GameManager::ActionCount(GameState s) const {
  auto it = StateActionMap.find(s);
  return it == StateActionMap.end() ? 0 : it->second.Count();
}

}  // namespace ORVEX::Manager

EMBER_REGISTER(GameManager) {
  engine::reflect::RegisterEnum<GameState>(
      "GameState", "GameState",
      {{"None", 0}, {"Ready", 1}, {"Playing", 2}, {"Pause", 3}, {"Fail", 4}, {"Complete", 5}});
  engine::reflect::Register<ORVEX::Manager::GameManager, engine::Component>("GameManager",
                                                                             "ORVEX::Manager::GameManager");
}
