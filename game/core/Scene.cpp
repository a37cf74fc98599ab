// The level scene's obstacle list and pool hooks.
#include "game/core/Scene.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "game/core/SceneManager.h"
#include "game/framework/RefCheck.h"

void LevelObstacle::OnStart() {
  ::Scene& scene = Need(ORVEX::Manager::SceneManager::Instance().Scene(), "SceneManager.Scene");
  scene.RegistCollider(this);
  scene.ReserveEffectsOnceStarted();
}

void Scene::ReserveEffectsOnceStarted() {
  if (reservePending_) return;
  reservePending_ = true;
  // The level's obstacles start in one pass: the effects are readied once, for all of them.
  GetWorld().AfterStarts([scene = engine::Ref<Scene>(this)] {
    if (Scene* s = scene.Get()) {
      s->reservePending_ = false;
      s->ReserveEffects();
    }
  });
}

void Scene::ReserveEffects() {
  for (const auto& ref : colliders) {
    if (LevelObstacle* c = ref.Get()) {
      c->ReserveEffects(colliders);
      return;
    }
  }
}

void Scene::RegistCollider(LevelObstacle* colliderBase) {
  if (!colliderBase) return;
  const bool listed = std::any_of(colliders.begin(), colliders.end(),
                                  [&](const engine::Ref<LevelObstacle>& c) { return c.Get() == colliderBase; });
  if (!listed) colliders.emplace_back(colliderBase);
}

void Scene::ReActiveCollider() {
  // An obstacle destroyed with its level content is skipped rather than touched.
  for (const auto& ref : colliders) {
    LevelObstacle* c = ref.Get();
    if (!c) continue;
    c->GameObject().SetActive(true);
    c->GiveBackEffects();
  }
  // A run of the level begins: its obstacles' effects are readied again.
  ReserveEffects();
}

void Scene::Wake() { ReActiveCollider(); }

void Scene::Recycle() {
  for (const auto& ref : colliders)
    if (LevelObstacle* c = ref.Get()) c->GiveBackEffects();
}

EMBER_REGISTER(Scene) {
  engine::reflect::Register<Scene, engine::Component>("Scene", "Scene")
      .Field("playCameraTrans", &Scene::playCameraTrans)
      .Field("startTrans", &Scene::startTrans);
}
