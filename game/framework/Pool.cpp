// The object pool of plain scene objects and the helpers every scene-object pool shares.
#include "game/framework/Pool.h"

#include "engine/core/World.h"

namespace ORVEX::Manager {

// Init calls this, and so does ObjectPool when a typed pool's parent is gone, so it leaves the
// queues and counts alone.
void PoolBase::MakeParent(engine::Transform* root, const std::string& name) {
  engine::SceneObject* parent = engine::World::Current()->CreateObject(name);
  parent->GetTransform().SetParent(root, true);
  poolParent = parent;
}

void PoolBase::LogFull(const std::string& poolKind) const {
  Extend::Log(Extend::Colorful(poolKind + "超过最大个数", Extend::Red));
}

void PoolBase::LogMissing(const std::string& path, const std::string& name) {
  Extend::Log(Extend::Colorful(path + " 下 " + name + " 错误！", Extend::Yellow));
}

// Empties both queues without destroying the objects they refer to; destroying them is the work of
// Free.
Pool<engine::SceneObject>& Pool<engine::SceneObject>::Init(engine::Transform* root, const std::string& parentName,
                                                           int max) {
  pool.Clear();
  reserved_.Clear();
  made_ = 0;
  name_ = parentName;
  MakeParent(root, parentName);
  maxCount = max;
  return *this;
}

engine::SceneObject* Pool<engine::SceneObject>::Instantiate(const std::string& path) {
  engine::SceneObject* go = nullptr;
  // False means the limit is reached. True with a null `go` means there is room but nothing to
  // reuse, so only then is `path` loaded and cloned.
  if (!TryGetFree(go)) return nullptr;
  if (go) return go;
  engine::SceneObject* source = Extend::Load<engine::SceneObject>(path);
  if (!source) {
    LogMissing(path, name_);
    return nullptr;
  }
  return Adopt(Extend::Instantiate(source));
}

engine::SceneObject* Pool<engine::SceneObject>::Instantiate(const engine::SceneObject* target) {
  engine::SceneObject* go = nullptr;
  if (!TryGetFree(go)) return nullptr;
  if (go) return go;
  if (!target) return nullptr;
  return Adopt(Extend::Instantiate(target));
}

engine::SceneObject* Pool<engine::SceneObject>::Adopt(engine::SceneObject* clone) {
  if (!clone) return nullptr;
  // ObjectPool looks up the pool by the object's name when it is given back, so the clone must
  // carry the parent's name.
  if (engine::SceneObject* p = poolParent.Get()) clone->SetName(p->Name());
  ++made_;
  // Queued while in use, so that it counts towards the limit and Free can reach it.
  pool.Enqueue(engine::Ref<engine::SceneObject>(clone));
  return clone;
}

// `count` is a total that includes clones already handed out: with made_ at 3 and a count of 10,
// seven more are made.
void Pool<engine::SceneObject>::Reserve(const std::string& path, size_t count,
                                        void (*ready)(engine::SceneObject&)) {
  if (made_ >= count) return;
  engine::SceneObject* source = Extend::Load<engine::SceneObject>(path);
  if (!source) return;
  while (made_ < count && static_cast<int>(made_) < maxCount) {
    engine::SceneObject* clone = Extend::Instantiate(source);
    if (!clone) return;
    if (engine::SceneObject* p = poolParent.Get()) clone->SetName(p->Name());
    ++made_;
    // Runs before the pool parks the clone and switches it off.
    if (ready) ready(*clone);
    clone->GetTransform().SetParent(ParentTransform(), true);
    clone->SetActive(false);
    reserved_.Enqueue(engine::Ref<engine::SceneObject>(clone));
  }
  // Each clone is queued when taken and again when given back.
  pool.Reserve(2 * made_);
}

void Pool<engine::SceneObject>::DropReserved() {
  while (!reserved_.Empty()) {
    if (engine::SceneObject* o = reserved_.Dequeue().Get()) Extend::Destory(o);
    // Lowers the total so that a later Reserve can make these clones again.
    --made_;
  }
}

engine::SceneObject* Pool<engine::SceneObject>::TakeReserved() {
  while (!reserved_.Empty()) {
    engine::SceneObject* o = reserved_.Dequeue().Get();
    if (!o || o->IsDestroyPending()) continue;
    o->SetActive(true);
    // From here it is tracked like an adopted clone; made_ stays as it is because Reserve already
    // counted it.
    pool.Enqueue(engine::Ref<engine::SceneObject>(o));
    return o;
  }
  return nullptr;
}

bool Pool<engine::SceneObject>::TryGetFree(engine::SceneObject*& com) {
  com = nullptr;
  // Each entry present at the start is looked at once; in-use ones go to the back in order.
  // Entries whose object was destroyed behind the pool's back are dropped.
  const size_t n = pool.Count();
  for (size_t i = 0; i < n; ++i) {
    engine::Ref<engine::SceneObject> e = pool.Dequeue();
    engine::SceneObject* o = e.Get();
    if (!o || o->IsDestroyPending()) continue;
    // Being inactive is the only mark of a free object, so a clone switched off by other code is
    // handed out again. Its entry is not requeued: a new clone has one entry, two once given back,
    // and one again when reused.
    if (!o->ActiveSelf()) {
      com = o;
      o->SetActive(true);
      return true;
    }
    pool.Enqueue(std::move(e));
  }
  // Only entries of active objects remain here, so with a limit of 1000 and 1000 of them queued,
  // even reserved clones are withheld.
  if (static_cast<int>(pool.Count()) < maxCount) {
    com = TakeReserved();
    return true;
  }
  LogFull("Pool");
  return false;
}

void Pool<engine::SceneObject>::Destory(engine::SceneObject* go) {
  if (!go) return;
  go->GetTransform().SetParent(ParentTransform(), true);
  go->SetActive(false);
  pool.Enqueue(engine::Ref<engine::SceneObject>(go));
}

void Pool<engine::SceneObject>::Free() {
  // Clones still in use are destroyed too, through the entry they keep in the queue.
  while (!pool.Empty()) {
    if (engine::SceneObject* o = pool.Dequeue().Get()) Extend::Destory(o);
  }
  while (!reserved_.Empty()) {
    if (engine::SceneObject* o = reserved_.Dequeue().Get()) Extend::Destory(o);
  }
  Extend::Destory(poolParent.Get());
  // With a limit of 0 the test 0 < 0 fails, so Instantiate returns nullptr until Init sets a new
  // limit.
  maxCount = 0;
  made_ = 0;
}

}  // namespace ORVEX::Manager
