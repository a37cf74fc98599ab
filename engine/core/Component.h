// A piece of behaviour or data on a scene object, with the lifecycle hooks the world calls:
// create (first time its object is active), enable/disable, start (before its first frame),
// fixed step, frame, late frame, contact begin, key events, destroy.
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
  virtual void OnFixedStep() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnDestroy() {}
  virtual void OnContactBegin(Collider& other) {}
  virtual void OnKeyEvent(const KeyEvent& e) {}

 private:
  friend class SceneObject;
  friend class World;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
  std::uint64_t creationOrder_ = 0;
};

}  // namespace engine
