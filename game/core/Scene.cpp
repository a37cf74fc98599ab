// The level scene's obstacle list and pool hooks.
#include "game/core/Scene.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "game/obstacles/ColliderBase.h"

void Scene::RegistCollider(ColliderBase* colliderBase) {
  if (!colliderBase) return;
  const bool listed = std::any_of(colliders.begin(), colliders.end(),
                                  [&](const engine::Ref<ColliderBase>& c) { return c.Get() == colliderBase; });
  if (!listed) colliders.emplace_back(colliderBase);
}

void Scene::ReActiveCollider() {
  // An obstacle destroyed with its level content is skipped rather than touched.
  for (const auto& ref : colliders) {
    ColliderBase* c = ref.Get();
    if (!c) continue;
    c->GameObject().SetActive(true);
    c->RecycleFX();
  }
}

void Scene::Wake() { ReActiveCollider(); }

void Scene::Recycle() {
  for (const auto& ref : colliders)
    if (ColliderBase* c = ref.Get()) c->RecycleFX();
}

EMBER_REGISTER(Scene) {
  engine::reflect::Register<Scene, engine::Component>("Scene", "Scene")
      .Field("playCameraTrans", &Scene::playCameraTrans)
      .Field("startTrans", &Scene::startTrans);
}
