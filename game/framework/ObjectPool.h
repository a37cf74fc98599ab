// The registry of scene-object pools, keyed by name. A name is the name of the pool's parent
// object and of every clone it makes: the last segment of a resource path ("Prefab/Fire" ->
// "Fire"), the name of a source object, or the name of the object given back. Free objects hang
// under one persistent root, "[ObjectPool]". Every pool made here has a limit of 1000 entries.
//
//   auto* fire = ObjectPool::Instance().Instantiate("Prefab/FireSmallYellow", pos, rot);
//   ObjectPool::Instance().Destory(fire);                 // give it back
//   auto* crack = ObjectPool::Instance().Instantiate<CrackControl>("Prefab/CrackControl");
//   ObjectPool::Instance().Destory(crack);                // Recycle(), park
#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"
#include "game/framework/Singleton.h"
#include "game/framework/Pool.h"

namespace ORVEX::Manager {

template <class T>
concept PooledComponent = std::is_base_of_v<engine::Component, T> && std::is_base_of_v<IPool, T>;

class ObjectPool : public Singleton<ObjectPool> {
  friend class Singleton<ObjectPool>;

 public:
  static constexpr int kMaxCount = 1000;

  // The root object: the stored one while it exists, else an active "[ObjectPool]" found by name,
  // else a new persistent one.
  engine::SceneObject* Root();

  // ---- plain scene objects ----------------------------------------------------------------
  engine::SceneObject* Instantiate(const std::string& path);
  // Re-parented under `parent`, keeping its world position.
  engine::SceneObject* Instantiate(const std::string& path, engine::Transform* parent);
  // Placed at a world position and rotation; no parent is set.
  engine::SceneObject* Instantiate(const std::string& path, const glm::vec3& position, const glm::quat& rotation);
  // Under `parent`, then placed in local (Space::Self) or world coordinates.
  engine::SceneObject* Instantiate(const std::string& path, const glm::vec3& position, const glm::quat& rotation,
                                   engine::Transform* parent, engine::Space space);
  engine::SceneObject* Instantiate(const engine::SceneObject* target);
  engine::SceneObject* Instantiate(const engine::SceneObject* target, engine::Transform* parent);
  engine::SceneObject* Instantiate(const engine::SceneObject* target, const glm::vec3& position,
                                   const glm::quat& rotation);
  engine::SceneObject* Instantiate(const engine::SceneObject* target, const glm::vec3& position,
                                   const glm::quat& rotation, engine::Transform* parent, engine::Space space);
  // Gives `go` back to the pool of its name (made if there is none).
  void Destory(engine::SceneObject* go);
  // Frees the pool named like `go`; logs "<name> 池子不存在！" in red when there is none.
  void Free(engine::SceneObject* go);

  // ---- components implementing IPool --------------------------------------------------------
  template <PooledComponent T>
  T* Instantiate(const std::string& path) {
    return TypedPool<T>(KeyOfPath(path)).Instantiate(path);
  }
  template <PooledComponent T>
  T* Instantiate(const std::string& path, engine::Transform* parent) {
    return PlaceUnder(Instantiate<T>(path), parent);
  }
  template <PooledComponent T>
  T* Instantiate(const std::string& path, const glm::vec3& position, const glm::quat& rotation) {
    return PlaceAt(Instantiate<T>(path), position, rotation);
  }
  template <PooledComponent T>
  T* Instantiate(const std::string& path, const glm::vec3& position, const glm::quat& rotation,
                 engine::Transform* parent, engine::Space space) {
    return PlaceIn(Instantiate<T>(path, parent), position, rotation, space);
  }
  template <PooledComponent T>
  T* Instantiate(const T* com) {
    if (!com) return nullptr;
    return TypedPool<T>(com->GameObject().Name()).Instantiate(com);
  }
  template <PooledComponent T>
  T* Instantiate(const T* target, engine::Transform* parent) {
    return PlaceUnder(Instantiate<T>(target), parent);
  }
  template <PooledComponent T>
  T* Instantiate(const T* target, const glm::vec3& position, const glm::quat& rotation) {
    return PlaceAt(Instantiate<T>(target), position, rotation);
  }
  template <PooledComponent T>
  T* Instantiate(const T* target, const glm::vec3& position, const glm::quat& rotation, engine::Transform* parent,
                 engine::Space space) {
    return PlaceIn(Instantiate<T>(target, parent), position, rotation, space);
  }
  // Recycle(), then park it in the typed pool of its object's name.
  template <PooledComponent T>
  void Destory(T* com) {
    if (!com) return;
    TypedPool<T>(com->GameObject().Name()).Destory(com);
  }
  // Frees the typed pool named like the type T (`com` is not consulted).
  template <PooledComponent T>
  void Free(T* com = nullptr) {
    FreeIn(ObjectPoolMap, ShortTypeName<T>());
  }
  // ---- warming before play ------------------------------------------------------------------
  // The pool makes and parks clones until it has made `count` in all (see Pool::Reserve).
  void Reserve(const std::string& path, size_t count, void (*ready)(engine::SceneObject&) = nullptr) {
    ObjectPoolOf(KeyOfPath(path)).Reserve(path, count, ready);
  }
  // The pool of `path` destroys the clones it reserved and has not handed out (no pool is made).
  void DropReserved(const std::string& path) {
    auto it = GameObjectMap.find(KeyOfPath(path));
    if (it != GameObjectMap.end()) it->second->DropReserved();
  }
  template <PooledComponent T>
  void Reserve(const std::string& path, size_t count) {
    TypedPool<T>(KeyOfPath(path)).Reserve(path, count);
  }
  template <PooledComponent T>
  void Reserve(const T* source, size_t count) {
    if (source) TypedPool<T>(source->GameObject().Name()).Reserve(source, count);
  }

  // Every typed pool whose element type is T.
  template <PooledComponent T>
  std::vector<Pool<T>*> GetPoolType() {
    std::vector<Pool<T>*> out;
    for (auto& [key, pool] : ObjectPoolMap)
      if (auto* p = dynamic_cast<Pool<T>*>(pool.get())) out.push_back(p);
    return out;
  }

  // The key of a resource path: its last segment.
  static std::string KeyOfPath(const std::string& path);

  std::map<std::string, std::unique_ptr<PoolBase>> ObjectPoolMap;  // typed pools
  std::map<std::string, std::unique_ptr<Pool<>>> GameObjectMap;    // object pools

 private:
  ObjectPool() = default;

  Pool<>& ObjectPoolOf(const std::string& key);
  template <class T>
  Pool<T>& TypedPool(const std::string& key) {
    auto it = ObjectPoolMap.find(key);
    if (it == ObjectPoolMap.end()) {
      auto made = std::make_unique<Pool<T>>();
      made->Init(&Root()->GetTransform(), key, kMaxCount);
      it = ObjectPoolMap.emplace(key, std::move(made)).first;
    }
    auto* pool = dynamic_cast<Pool<T>*>(it->second.get());
    // One name serves one component type; a second type under the same name is a caller error.
    if (!pool) throw std::runtime_error("pool " + key + " holds another type than " + ShortTypeName<T>());
    if (!pool->poolParent) pool->MakeParent(&Root()->GetTransform(), key);
    return *pool;
  }
  template <class M>
  void FreeIn(M& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) {
      Extend::Log(Extend::Colorful(key + " 池子不存在！", Extend::Red));
      return;
    }
    it->second->Free();
    map.erase(it);
  }

  template <class C>
  static C* PlaceUnder(C* obj, engine::Transform* parent) {
    if (obj) TransformOf(obj).SetParent(parent, true);
    return obj;
  }
  template <class C>
  static C* PlaceAt(C* obj, const glm::vec3& position, const glm::quat& rotation) {
    if (obj) {
      TransformOf(obj).SetPosition(position);
      TransformOf(obj).SetRotation(rotation);
    }
    return obj;
  }
  template <class C>
  static C* PlaceIn(C* obj, const glm::vec3& position, const glm::quat& rotation, engine::Space space) {
    if (!obj) return nullptr;
    engine::Transform& t = TransformOf(obj);
    if (space == engine::Space::Self) {
      t.SetLocalPosition(position);
      t.SetLocalRotation(rotation);
    } else {
      t.SetPosition(position);
      t.SetRotation(rotation);
    }
    return obj;
  }
  static engine::Transform& TransformOf(engine::SceneObject* o) { return o->GetTransform(); }
  static engine::Transform& TransformOf(engine::Component* c) { return c->GetTransform(); }

  engine::Ref<engine::SceneObject> root;
};

}  // namespace ORVEX::Manager
