// Pools that hand objects out again instead of creating and destroying them during play.
//
// Pool<>  (= Pool<engine::SceneObject>) holds plain scene objects; Pool<T> holds one component
// type T that implements IPool and is told when it is handed out (Wake) and given back (Recycle).
// Free objects are inactive children of the pool's parent object. RPool<K> does the same for
// plain objects derived from ReferenceBase, judged by their `active` flag.
//
// A pool's queue holds every object it may hand out: each clone is enqueued as it is made (while
// in use), a hand-out takes its object out, a give-back enqueues it again without a check. The
// scan never hands one object out twice because it judges each entry by the object's own flag.
//
// Reserve makes clones ahead of play and keeps them aside, parked: a hand-out that finds no free
// object takes the oldest of them where it would have cloned, so objects enter the queue, and
// are handed out, in the order on-demand clones would have been; only the cloning moved earlier.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/framework/TypeName.h"
#include "game/framework/Extend.h"

// Told by a typed pool when its object is handed out (after activation) and given back (before it
// is parked).
class IPool {
 public:
  virtual ~IPool() = default;
  virtual void Wake() = 0;
  virtual void Recycle() = 0;
};

namespace ORVEX::Manager {

// First in, first out over a ring buffer: a steady hand-out and give-back allocates nothing.
template <class E>
class RingQueue {
 public:
  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  void Enqueue(E e) {
    if (count_ == items_.size()) Grow();
    items_[(head_ + count_) % items_.size()] = std::move(e);
    ++count_;
  }
  E Dequeue() {
    E e = std::move(items_[head_]);
    items_[head_] = E{};
    head_ = (head_ + 1) % items_.size();
    --count_;
    return e;
  }
  const E& At(size_t i) const { return items_[(head_ + i) % items_.size()]; }
  // Room for `n` entries without growing.
  void Reserve(size_t n) {
    if (n > items_.size()) Grow(n);
  }
  void Clear() {
    items_.clear();
    head_ = count_ = 0;
  }

 private:
  void Grow(size_t atLeast = 0) {
    std::vector<E> next(std::max(atLeast, items_.empty() ? size_t{8} : items_.size() * 2));
    for (size_t i = 0; i < count_; ++i) next[i] = std::move(items_[(head_ + i) % items_.size()]);
    items_ = std::move(next);
    head_ = 0;
  }
  std::vector<E> items_;
  size_t head_ = 0;
  size_t count_ = 0;
};

class PoolBase {
 public:
  virtual ~PoolBase() = default;
  // The pool's parent object (its transform is where free objects are parked); reference pools
  // leave it empty.
  engine::Ref<engine::SceneObject> poolParent;
  // The pool's limit of queue entries.
  int maxCount = 0;
  // Empties the pool.
  virtual void Free() = 0;

  // Makes the parent object named `name` under `root` (also used to replace a parent object
  // that was destroyed behind the pool's back).
  void MakeParent(engine::Transform* root, const std::string& name);

 protected:
  engine::Transform* ParentTransform() const {
    engine::SceneObject* p = poolParent.Get();
    return p ? &p->GetTransform() : nullptr;
  }
  void LogFull(const std::string& poolKind) const;
  static void LogMissing(const std::string& path, const std::string& name);
};

template <class T = engine::SceneObject>
class Pool;

// The object pool: plain scene objects.
template <>
class Pool<engine::SceneObject> : public PoolBase {
 public:
  Pool& Init(engine::Transform* root, const std::string& parentName, int maxCount);
  // A free object (activated), else a new clone of the prefab at `path` named after the pool;
  // nullptr when the pool is full or nothing loads.
  engine::SceneObject* Instantiate(const std::string& path);
  // The same with `target` as the source.
  engine::SceneObject* Instantiate(const engine::SceneObject* target);
  // Takes out the first free entry and activates it; when there is none but the pool may grow,
  // true with the oldest reserved clone (adopted) or with nullptr when none is left; false
  // (logged in red) when it is full.
  bool TryGetFree(engine::SceneObject*& com);
  // Parks `go` (re-parented keeping its world position, then deactivated) and enqueues it.
  void Destory(engine::SceneObject* go);
  // Destroys every queued object and the parent object; the limit drops to 0.
  void Free() override;
  // Clones the prefab at `path` ahead of play and keeps the clones aside until the pool has made
  // `count` in all (or would pass its limit); `ready`, when given, is called on each new clone
  // before it is parked.
  void Reserve(const std::string& path, size_t count, void (*ready)(engine::SceneObject&) = nullptr);
  // Destroys the reserved clones not taken yet. For objects whose place in the frame's order
  // matters (it follows creation): reserving them anew just before they are wanted keeps them
  // behind whatever was made since, where on-demand clones would be.
  void DropReserved();

  size_t Count() const { return pool.Count(); }
  const std::string& Name() const { return name_; }

 private:
  engine::SceneObject* Adopt(engine::SceneObject* clone);
  // The oldest reserved clone, activated and adopted; nullptr when none is left.
  engine::SceneObject* TakeReserved();

  RingQueue<engine::Ref<engine::SceneObject>> pool;
  RingQueue<engine::Ref<engine::SceneObject>> reserved_;
  std::string name_;
  size_t made_ = 0;  // clones this pool has made, reserved ones included
};

// The typed pool: components T that implement IPool.
template <class T>
class Pool : public PoolBase {
  static_assert(std::is_base_of_v<engine::Component, T> && std::is_base_of_v<IPool, T>,
                "Pool<T> holds components that implement IPool");

 public:
  Pool& Init(engine::Transform* root, const std::string& name, int maxCount) {
    pool.Clear();
    reserved_.Clear();
    made_ = 0;
    MakeParent(root, name);
    this->maxCount = maxCount;
    return *this;
  }

  T* Instantiate(const std::string& path) {
    T* com = nullptr;
    if (!TryGetFree(com)) return nullptr;
    if (com) return com;
    T* source = Extend::Load<T>(path);
    if (!source) {
      LogMissing(path, ShortTypeName<T>());
      return nullptr;
    }
    return Adopt(Extend::Instantiate(source));
  }
  T* Instantiate(const T* target) {
    T* com = nullptr;
    if (!TryGetFree(com)) return nullptr;
    if (com) return com;
    if (!target) return nullptr;
    return Adopt(Extend::Instantiate(target));
  }

  bool TryGetFree(T*& com) {
    com = nullptr;
    // Each entry present at the start is looked at once; in-use ones go to the back in order.
    // Entries whose object was destroyed behind the pool's back are dropped.
    const size_t n = pool.Count();
    for (size_t i = 0; i < n; ++i) {
      engine::Ref<T> e = pool.Dequeue();
      T* c = e.Get();
      if (!c || c->GameObject().IsDestroyPending()) continue;
      if (!c->GameObject().ActiveSelf()) {
        com = c;
        c->GameObject().SetActive(true);
        static_cast<IPool*>(c)->Wake();
        return true;
      }
      pool.Enqueue(std::move(e));
    }
    if (static_cast<int>(pool.Count()) < maxCount) {
      com = TakeReserved();
      return true;
    }
    LogFull("Pool<" + ShortTypeName<T>() + ">");
    return false;
  }

  void Destory(T* com) {
    if (!com) return;
    static_cast<IPool*>(com)->Recycle();
    com->GetTransform().SetParent(ParentTransform(), true);
    com->GameObject().SetActive(false);
    pool.Enqueue(engine::Ref<T>(com));
  }

  void Free() override {
    while (!pool.Empty()) {
      if (T* c = pool.Dequeue().Get()) Extend::Destory(&c->GameObject());
    }
    while (!reserved_.Empty()) {
      if (T* c = reserved_.Dequeue().Get()) Extend::Destory(&c->GameObject());
    }
    Extend::Destory(poolParent.Get());
    maxCount = 0;
    made_ = 0;
  }

  // Clones `source` ahead of play and keeps the clones aside, parked (each woken and recycled
  // once, as a hand-out and give-back would, so what they resolve lazily is resolved now), until
  // the pool has made `count` in all or would pass its limit.
  void Reserve(const T* source, size_t count) {
    if (!source) return;
    while (made_ < count && static_cast<int>(made_) < maxCount) {
      T* clone = Extend::Instantiate(source);
      if (!clone) return;
      Name(*clone);
      ++made_;
      static_cast<IPool*>(clone)->Wake();
      static_cast<IPool*>(clone)->Recycle();
      clone->GetTransform().SetParent(ParentTransform(), true);
      clone->GameObject().SetActive(false);
      reserved_.Enqueue(engine::Ref<T>(clone));
    }
    // Each clone is queued when taken and again when given back.
    pool.Reserve(2 * made_);
  }
  void Reserve(const std::string& path, size_t count) {
    if (made_ < count) Reserve(Extend::Load<T>(path), count);
  }

  size_t Count() const { return pool.Count(); }

 private:
  void Name(T& clone) {
    if (engine::SceneObject* p = poolParent.Get()) clone.GameObject().SetName(p->Name());
  }
  T* Adopt(T* clone) {
    if (!clone) return nullptr;
    Name(*clone);
    ++made_;
    pool.Enqueue(engine::Ref<T>(clone));
    static_cast<IPool*>(clone)->Wake();
    return clone;
  }

  // Where an on-demand clone would be made and adopted: the oldest reserved clone instead.
  T* TakeReserved() {
    while (!reserved_.Empty()) {
      T* c = reserved_.Dequeue().Get();
      if (!c || c->GameObject().IsDestroyPending()) continue;
      c->GameObject().SetActive(true);
      pool.Enqueue(engine::Ref<T>(c));
      static_cast<IPool*>(c)->Wake();
      return c;
    }
    return nullptr;
  }

  RingQueue<engine::Ref<T>> pool;
  RingQueue<engine::Ref<T>> reserved_;
  size_t made_ = 0;  // clones this pool has made, reserved ones included
};

// Base of plain objects held by reference pools.
class ReferenceBase : public IPool {
 public:
  bool active = false;
  void Wake() override { active = true; }
  void Recycle() override { active = false; }
};

// A pool of plain objects K (shared, so an object a caller still holds outlives Free).
template <class K>
class RPool : public PoolBase {
  static_assert(std::is_base_of_v<ReferenceBase, K> && std::is_default_constructible_v<K>,
                "RPool<K> holds default-constructible ReferenceBase objects");

 public:
  RPool& Init(int maxCount) {
    rpool.Clear();
    this->maxCount = maxCount;
    return *this;
  }

  std::shared_ptr<K> Instantiate() {
    std::shared_ptr<K> c;
    if (!TryGetFree(c)) return nullptr;
    if (c) return c;
    c = std::make_shared<K>();
    rpool.Enqueue(c);
    c->Wake();
    return c;
  }

  bool TryGetFree(std::shared_ptr<K>& out) {
    out = nullptr;
    const size_t n = rpool.Count();
    for (size_t i = 0; i < n; ++i) {
      std::shared_ptr<K> e = rpool.Dequeue();
      if (!e->active) {
        e->Wake();
        out = std::move(e);
        return true;
      }
      rpool.Enqueue(std::move(e));
    }
    if (static_cast<int>(rpool.Count()) < maxCount) return true;
    Extend::Log(Extend::Colorful("对象已经new最大数量", Extend::Yellow));
    return false;
  }

  // Recycles and enqueues; nothing for nullptr.
  void Destroy(std::shared_ptr<K> c) {
    if (!c) return;
    c->Recycle();
    rpool.Enqueue(std::move(c));
  }

  void Free() override {
    while (!rpool.Empty()) rpool.Dequeue();
    maxCount = 0;
  }

  size_t Count() const { return rpool.Count(); }

 private:
  RingQueue<std::shared_ptr<K>> rpool;
};

}  // namespace ORVEX::Manager
