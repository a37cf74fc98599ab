// The plain-object side of the pool registry and its root object.
#include "game/framework/ObjectPool.h"

#include "engine/core/World.h"

namespace ORVEX::Manager {

// "UI/Star" has its slash at index 2, so the key is substr(3), "Star"; a path without a slash is
// its own key. Paths with the same last segment therefore share one pool, and a free clone made
// from either can answer a request for the other.
std::string ObjectPool::KeyOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

engine::SceneObject* ObjectPool::Root() {
  engine::SceneObject* r = root.Get();
  // A stored root that is already marked for destruction is passed over, since pools parented to
  // it would go down with it.
  if (r && !r->IsDestroyPending()) return r;
  engine::World* w = engine::World::Current();
  r = w->Find("[ObjectPool]");
  if (!r) r = Extend::DontDestory(w->CreateObject("[ObjectPool]"));
  root = r;
  return r;
}

Pool<>& ObjectPool::ObjectPoolOf(const std::string& key) {
  auto it = GameObjectMap.find(key);
  if (it == GameObjectMap.end()) {
    auto made = std::make_unique<Pool<>>();
    made->Init(&Root()->GetTransform(), key, kMaxCount);
    // The pool enters the map only after Init has given it a parent and a limit, so a lookup by
    // key finds it ready for use.
    it = GameObjectMap.emplace(key, std::move(made)).first;
  }
  // A pool can outlive its parent object. Only the parent is made anew here; calling Init instead
  // would also clear the queue and lose track of the objects in it.
  if (!it->second->poolParent) it->second->MakeParent(&Root()->GetTransform(), key);
  return *it->second;
}

engine::SceneObject* ObjectPool::Instantiate(const std::string& path) {
  return ObjectPoolOf(KeyOfPath(path)).Instantiate(path);
}
engine::SceneObject* ObjectPool::Instantiate(const std::string& path, engine::Transform* parent) {
  return PlaceUnder(Instantiate(path), parent);
}
engine::SceneObject* ObjectPool::Instantiate(const std::string& path, const glm::vec3& position,
                                             const glm::quat& rotation) {
  return PlaceAt(Instantiate(path), position, rotation);
}
engine::SceneObject* ObjectPool::Instantiate(const std::string& path, const glm::vec3& position,
                                             const glm::quat& rotation, engine::Transform* parent,
                                             engine::Space space) {
  // The parent has to be set before placing: PlaceUnder keeps the world position and so rewrites
  // the local one, which would undo coordinates given in Space::Self.
  return PlaceIn(Instantiate(path, parent), position, rotation, space);
}

engine::SceneObject* ObjectPool::Instantiate(const engine::SceneObject* target) {
  if (!target) return nullptr;
  // The source's name is the key, so a prefab path ending in that name draws on the same pool. The
  // target is cloned only when that pool has no free object.
  return ObjectPoolOf(target->Name()).Instantiate(target);
}
engine::SceneObject* ObjectPool::Instantiate(const engine::SceneObject* target, engine::Transform* parent) {
  return PlaceUnder(Instantiate(target), parent);
}
engine::SceneObject* ObjectPool::Instantiate(const engine::SceneObject* target, const glm::vec3& position,
                                             const glm::quat& rotation) {
  return PlaceAt(Instantiate(target), position, rotation);
}
engine::SceneObject* ObjectPool::Instantiate(const engine::SceneObject* target, const glm::vec3& position,
                                             const glm::quat& rotation, engine::Transform* parent,
                                             engine::Space space) {
  return PlaceIn(Instantiate(target, parent), position, rotation, space);
}

void ObjectPool::Destory(engine::SceneObject* go) {
  if (!go) return;
  // The pool is found by the object's current name, which Adopt set to the pool's name. An object
  // renamed while in use is parked in the pool of its new name instead.
  ObjectPoolOf(go->Name()).Destory(go);
}

void ObjectPool::Free(engine::SceneObject* go) {
  if (!go) return;
  // Looks only among the plain object pools; a typed pool with the same name stays as it is.
  FreeIn(GameObjectMap, go->Name());
}

}  // namespace ORVEX::Manager
