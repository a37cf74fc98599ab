// State switching and the registry entries of the state types.
#include "game/core/GameManager.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/DeviceInfo.h"
#include "game/framework/Extend.h"
#include "game/framework/ResourceCollection.h"
// Up into ui/: start-up builds the UI and scales its matchable rects from GameManager's start.
#include "game/ui/UIManager.h"

namespace ORVEX::Manager {

void GameManager::OnStart() {
  ORVEX::UIFramework::UIManager::Instance().Initialize();
  ResourceCollection::Instance().Load();
  // Near-square screens (ads at 5:4, tablets around 4:3) leave too little height for the large
  // controls laid out for a tall phone.
  const DeviceInfo::DeviceType device = DeviceInfo::CurrentDevice();
  if (device != DeviceInfo::DeviceType::Ads && device != DeviceInfo::DeviceType::iPad) return;
  Extend::Log(Extend::Colorful(Extend::Size("UI适配", 20), Extend::Green));
  for (engine::RectTransform* rect : ORVEX::UIFramework::UIManager::Instance().MatchableColleation())
    if (rect) rect->GetTransform().SetLocalScale(glm::vec3(0.8f));  // set, not multiplied
}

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
