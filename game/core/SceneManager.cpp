// Level scene replacement through the pools.
#include "game/core/SceneManager.h"

#include <stdexcept>

#include "engine/core/TypeRegistry.h"
#include "game/core/GlobalScene.h"
#include "game/core/LevelFactory.h"
#include "game/core/LevelManager.h"
#include "game/core/Scene.h"
#include "game/framework/Extend.h"
#include "game/framework/ObjectPool.h"

namespace ORVEX::Manager {

// The list has to be in place before the listener is registered, since registering calls
// GetCurScene at once with the current level.
void SceneManager::OnStart() {
  factory = Extend::Load<::LevelFactory>(scenePath);
  // The form check comes first and short-circuits, so a malformed list is rejected without reading
  // a level.
  if (factory && (!factory->MalformedEntry().empty() || !factory->HasPlayableLevel())) {
    Extend::Error(std::string("no level can be played: every level in ") + scenePath + " failed to load");
    // From here an unusable list counts as a missing one, and the registration below raises
    // through GetCurScene.
    factory = nullptr;
  }
  LevelManager::Instance().RegistOnLevelChangeAction(engine::Delegate<void(int)>::Bind<&SceneManager::GetCurScene>(this));
}

void SceneManager::RegistOnSceneChangeAction(const engine::Delegate<void()>& sceneChangeAction) {
  if (!sceneChangeAction) return;
  sceneChangeAction();
  onSceneChangeAction.Add(sceneChangeAction);
}

void SceneManager::GetCurScene(int level) {
  if (!factory) throw std::runtime_error(std::string("no level list at ") + scenePath);
  // The old scene goes back first, so a one-level list, whose next level wraps round to the same
  // template, can reuse it.
  if (::Scene* old = scene.Get()) ObjectPool::Instance().Destory<::Scene>(old);
  ::Scene* next = ObjectPool::Instance().Instantiate<::Scene>(factory->GetScene(level));
  SetScene(next);
}

// Stored before the listeners run, so Scene() already gives them the new level.
void SceneManager::SetScene(::Scene* value) {
  scene = value;
  onSceneChangeAction.Invoke();
}

}  // namespace ORVEX::Manager

EMBER_REGISTER(SceneManager) {
  engine::reflect::Register<ORVEX::Manager::SceneManager, engine::Component>("SceneManager",
                                                                             "ORVEX::Manager::SceneManager")
      .Field("globalScene", &ORVEX::Manager::SceneManager::globalScene);
}
