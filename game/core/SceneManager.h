// Keeps exactly one level scene in the world: at every level change it gives the current scene
// back to its pool and takes the new level's scene from the pool of that level's template, then
// tells the scene-change listeners. Also holds the overview scene.
#pragma once
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "game/framework/MonoSingleton.h"

class Scene;
class LevelFactory;
class GlobalScene;

namespace ORVEX::Manager {

class SceneManager : public MonoSingleton<SceneManager> {
 public:
  static constexpr const char* scenePath = "Data/LevelFactory";

  // The overview scene (scene data).
  engine::Ref<::GlobalScene> globalScene;

  // The level scene in the world; none before the first one is placed.
  ::Scene* Scene() const { return scene.Get(); }
  const ::LevelFactory* Factory() const { return factory.Get(); }

  // Runs `sceneChangeAction` at once (when it is set), then keeps it for every later change.
  void RegistOnSceneChangeAction(const engine::Delegate<void()>& sceneChangeAction);

 protected:
  // Loads the level list and listens to the level number, which places the first scene at once.
  void OnStart() override;

 private:
  // The level-change listener: replaces the level scene.
  void GetCurScene(int level);
  void SetScene(::Scene* value);

  engine::Ref<::LevelFactory> factory;
  engine::Ref<::Scene> scene;
  engine::Action<> onSceneChangeAction;
};

}  // namespace ORVEX::Manager
