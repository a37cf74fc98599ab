// The frame loop's walks. A walk indexes the live list and re-reads its size before every call,
// so objects may register or remove themselves (or others) while it runs, without a copy.
#include "game/core/UpdateManager.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "game/framework/Coroutine.h"

namespace ORVEX::Manager {

void UpdateManager::Regist(IUpdate* update, UpdateMode mode) {
  auto& list = updateMap.at(mode);
  if (std::find(list.begin(), list.end(), update) == list.end()) list.push_back(update);
}

void UpdateManager::Remove(IUpdate* update, UpdateMode mode) {
  auto& list = updateMap.at(mode);
  auto it = std::find(list.begin(), list.end(), update);
  if (it != list.end()) list.erase(it);
}

size_t UpdateManager::Count(UpdateMode mode) const {
  auto it = updateMap.find(mode);
  return it == updateMap.end() ? 0 : it->second.size();
}

void UpdateManager::OnStart() {
  for (UpdateMode mode : {UpdateMode::Update, UpdateMode::FixedUpdate, UpdateMode::LateUpdate})
    updateMap.emplace(mode, std::vector<IUpdate*>{});
}

void UpdateManager::Walk(UpdateMode mode) {
  // A failure in one call ends this walk (the world logs it); the next frame starts over.
  auto& list = updateMap.at(mode);
  for (size_t i = 0; i < list.size(); ++i) list[i]->GameUpdate();
}

void UpdateManager::OnFrame() {
  ORVEX::Coroutine::CoroutineManager::Instance().UpdateCoroutine();
  Walk(UpdateMode::Update);
}

void UpdateManager::OnFixedStep() { Walk(UpdateMode::FixedUpdate); }

void UpdateManager::OnLateFrame() { Walk(UpdateMode::LateUpdate); }

}  // namespace ORVEX::Manager

EMBER_REGISTER(UpdateManager) {
  engine::reflect::RegisterEnum<UpdateMode>("UpdateMode", "UpdateMode",
                                            {{"Update", 0}, {"FixedUpdate", 1}, {"LateUpdate", 2}});
  engine::reflect::Register<ORVEX::Manager::UpdateManager, engine::Component>("UpdateManager",
                                                                               "ORVEX::Manager::UpdateManager");
}
