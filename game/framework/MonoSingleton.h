// Base of the component managers: one component per run on a scene object that survives scene
// loads. A component placed in the scene claims the instance when it comes to life; otherwise the
// first read of Instance() creates "[TypeName]" with the component on it.
#pragma once
#include <stdexcept>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/framework/TypeName.h"

namespace ORVEX::Manager {

template <class T>
class MonoSingleton : public engine::Component {
 public:
  // The one component; a destroyed one counts as none and is replaced by a fresh object.
  static T& Instance() {
    if (!instance) {
      engine::World* world = engine::World::Current();
      if (!world) throw std::runtime_error(FullTypeName<T>() + ": no world to create the instance in");
      engine::SceneObject* obj = world->CreateObject("[" + ShortTypeName<T>() + "]");
      // Adding to a live object runs the creation hook at once, which claims the instance.
      T* made = obj->AddComponent<T>();
      if (!instance) instance = made;
    }
    return *instance.Get();
  }
  // The live component, or nullptr when there is none (none is made).
  static T* Existing() { return instance.Get(); }

 protected:
  // Creation hook: the first component to come to life is the instance; a later one removes its
  // whole scene object. Subclasses that override it call this first.
  void OnCreate() override {
    if (instance && instance.Get() != static_cast<T*>(this)) {
      GetWorld().Destroy(&GameObject());
      return;
    }
    instance = static_cast<T*>(this);
    // Persistence belongs to the root of the tree, which is what survives an unload.
    GameObject().GetTransform().Root()->Object().SetPersistent(true);
  }

  // Destruction hook: the instance lets go of itself, so the next read makes a fresh one.
  void OnDestroy() override {
    if (instance.Unchecked() == static_cast<T*>(this)) instance = nullptr;
  }

 private:
  static inline engine::Ref<T> instance;
};

}  // namespace ORVEX::Manager
