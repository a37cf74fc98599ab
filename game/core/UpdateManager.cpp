// The frame dispatcher's walks. A walk indexes the live list and re-reads its size before every
// call, so objects may register or remove themselves (or others) while it runs, without a copy.
#include "game/core/UpdateManager.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "game/framework/Coroutine.h"

namespace ORVEX::Manager {

void UpdateManager::Regist(IUpdate* update, UpdateMode mode) {
  auto& list = updateMap.at(mode);
  Entry e;
  e.update = update;
  if (auto* obj = dynamic_cast<engine::Object*>(update)) {
    e.handle = obj;
    e.guarded = true;
  }
  for (Entry& old : list) {
    if (old.update != update) continue;
    // A dead entry at this address was an object since destroyed: the new one takes its place
    // (in place, so a walk running now keeps its position).
    if (!old.Alive()) old = e;
    return;
  }
  list.push_back(e);
}

void UpdateManager::Remove(IUpdate* update, UpdateMode mode) {
  auto& list = updateMap.at(mode);
  auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.update == update && e.Alive(); });
  if (it != list.end()) list.erase(it);
}

size_t UpdateManager::Count(UpdateMode mode) const {
  auto it = updateMap.find(mode);
  if (it == updateMap.end()) return 0;
  return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](const Entry& e) { return e.Alive(); }));
}

void UpdateManager::OnStart() {
  for (UpdateMode mode : {UpdateMode::Update, UpdateMode::FixedUpdate, UpdateMode::LateUpdate})
    updateMap.emplace(mode, std::vector<Entry>{});
}

void UpdateManager::Walk(UpdateMode mode) {
  // A failure in one call ends this walk (the world logs it); the next frame starts over.
  auto& list = updateMap.at(mode);
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].Alive()) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i--));
      continue;
    }
    list[i].update->GameUpdate();
  }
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
