// A piece of behaviour or data on a scene object, with the lifecycle hooks the world calls:
// create (first time its object is active), enable/disable, start (before its first frame),
// fixed step, frame, late frame, contact begin and end, key events, destroy.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Collider;
struct KeyEvent;

// Identifies a routine started on a component; stale handles are harmless.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& GameObject() const { return *owner_; }
  Transform& GetTransform() const;
  World& GetWorld() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;
  bool Started() const { return started_; }
  bool Destroyed() const { return destroyed_; }  // destroyed, its memory not yet freed

  template <class T>
  T* GetComponent() const;

  // Runs `r` on this component: its first step runs now, then one step a frame (after the frame
  // hooks) while the object stays active. Deactivating the object stops every routine on it.
  RoutineHandle StartRoutine(Routine r);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void OnDestroy() {}
  virtual void OnContactBegin(Collider& other) {}
  // The contact with `other` ended: the pair stopped overlapping, or one of the two left the
  // simulation (disabled, inactive or destroyed; `other` is still whole when this runs).
  virtual void OnContactEnd(Collider& other) {}

 private:
  friend class SceneObject;
  friend class World;

  // The hooks the world calls on every live component each frame. A type that does not override
  // one reaches these defaults, which tell the world to stop calling it on this component. They
  // are private so that no override can call them and be mistaken for one that does nothing.
  virtual void OnFixedStep();
  virtual void OnFrame();
  virtual void OnLateFrame();
  virtual void OnKeyEvent(const KeyEvent& e);

  static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};

  SceneObject* owner_ = nullptr;
  std::uint32_t slot_ = kNoSlot;  // index in the world's component list, once registered
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
  std::uint64_t creationOrder_ = 0;
};

}  // namespace engine
