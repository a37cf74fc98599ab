// The world owns every scene object and runs the frame: World::Tick() runs the frame's one ordered
// list of steps (FrameList). The platform calls it once per frame through GameSession::Step (a
// loop on the desktop, the animation callback in the browser).
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/HookSchedule.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace engine {

// An engine service that takes part in the frame at one of the fixed points the frame's list
// names (UI events, physics, tweens, render); systems of one point run in the order they were
// added. Systems are not owned by the world.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void OnEventSystem(World&) {}  // step "ui events"
  virtual void OnPhysicsStep(World&) {}  // inside "fixed steps", after each step's hooks
  virtual void OnTweens(World&) {}       // step "tweens"
  virtual void OnRender(World&) {}       // step "render"
  virtual void OnObjectDestroyed(SceneObject&) {}
};

// One step of the frame: its name (as docs/architecture.md lists it) and what it does.
struct FrameStep {
  const char* name = "";
  std::function<void(World&)> run;
};
// The whole frame, in order: World::Tick runs exactly this list.
using FrameList = std::vector<FrameStep>;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of this run (the last one constructed and still alive).
  static World* Current();

  // Objects. New objects are active roots; `parent` keeps the new object's local values.
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  // An object whose components do not come to life until BringToLife (loaders build whole
  // trees first).
  SceneObject* CreateUnborn(std::string name, Transform* parent = nullptr);
  // A template object (prefab or data) that never runs and is never found by name.
  SceneObject* CreateTemplate(std::string name, Transform* parent = nullptr);
  // Clones `source` with its children and components (copied field by field through the type
  // registry, references inside the tree remapped). The clone keeps the source's active flag and
  // name, is placed under `parent` keeping its local values, and comes to life at once when
  // active.
  SceneObject* Instantiate(const SceneObject& source, Transform* parent = nullptr);
  // Destroys the object and its children at the end of the frame in which `delay` has run out.
  void Destroy(SceneObject* obj, float delay = 0.0f);
  void Destroy(Component* c);
  // Removes at once (tests, shutdown); runs destroy hooks.
  void DestroyImmediate(SceneObject* obj);

  // Finding (only live, non-template objects).
  SceneObject* Find(std::string_view name) const;                 // active objects only
  SceneObject* FindIncludingInactive(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;           // active objects only
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->template_ || o->destroyPending_) continue;
      if (!includeInactive && !o->ActiveInHierarchy()) continue;
      if (auto* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  void FindComponents(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->template_ || o->destroyPending_) continue;
      if (!includeInactive && !o->ActiveInHierarchy()) continue;
      o->GetComponents(out);
    }
  }
  const std::vector<SceneObject*>& Roots() const { return roots_; }
  int RootIndex(const SceneObject& o) const;
  size_t ObjectCount() const;  // live non-template objects

  // Destroys every root that is not persistent (a new scene is about to be loaded).
  void UnloadScene();
  // Runs creation hooks of freshly built objects in the order given (scene loading builds a whole
  // tree first, then brings it to life).
  void BringToLife(const std::vector<SceneObject*>& objects);

  // One frame: runs the frame's list in order. `dt` is the real time since the previous frame
  // (capped at kMaxFrameTime, so after a stall the game moves on instead of jumping); with a
  // fixed frame time set, that is used instead.
  void Tick(float dt);
  static constexpr float kMaxFrameTime = 0.1f;

  // The engine's frame (see the top of World.cpp); every world starts with it. A session
  // replaces it with the game's whole frame (game/boot/SessionFrame.cpp), built from this one.
  static FrameList EngineFrame();
  // The "fixed steps" step with `afterHooks` run after each fixed step's hooks where the engine's
  // frame runs the systems' physics (a frame built elsewhere names its physics itself).
  static FrameStep FixedSteps(std::function<void(World&)> afterHooks);
  void SetFrame(FrameList steps) { steps_ = std::move(steps); }
  const FrameList& Steps() const { return steps_; }
  void SetFixedFrameTime(std::optional<float> seconds) { fixedFrameTime_ = seconds; }
  std::int64_t Frame() const { return frame_; }

  void AddSystem(WorldSystem* s);
  void RemoveSystem(WorldSystem* s);

  // Hooks run once when a world ends: static state of game types registers its reset here so each
  // test world starts clean.
  static void AddResetHook(std::function<void()> hook);

  // Calls OnContactBegin(other), or OnContactEnd(other) when `begins` is false, on every live
  // component of `target` (the physics system delivers contacts through here); a failing handler
  // is logged like any hook and the rest still run.
  static void DispatchContact(SceneObject& target, Collider& other, bool begins = true);

  // Errors raised by a hook end that hook's call chain; they are logged and counted.
  int HookFailures() const { return hookFailures_; }

  // Room for `count` more component routines than run now, so starting that many allocates
  // nothing (for routines started during play, readied before it). Grows by doubling, so asking
  // again and again for a little more stays cheap.
  void ReserveRoutines(size_t count) {
    const size_t need = routines_.size() + count;
    if (routines_.capacity() < need) routines_.reserve(std::max(need, 2 * routines_.capacity()));
  }
  // Runs `then` once, right after the start hooks of the current frame (of the next frame when
  // called outside them): for work that wants every object made together to have started.
  void AfterStarts(std::function<void()> then) { afterStarts_.push_back(std::move(then)); }

  // Internal (called by SceneObject, Component, Transform).
  void OnReparented(SceneObject& obj, bool wasRoot, bool wasActive);
  void OnActiveChanged(SceneObject& obj, bool wasActive);
  void RegisterComponent(Component& c);
  // Keep the phase walks' schedule in step with a component (see hooks_).
  void RefreshLive(const Component& c);
  void RetireHook(const Component& c, HookSchedule::StateBit hook);
  RoutineHandle StartRoutine(Component& owner, Routine r);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(const Component& owner);

 private:
  struct RoutineEntry {
    Ref<Component> owner;
    Routine routine;
    std::uint64_t id = 0;
    bool stopped = false;
  };

  SceneObject* NewObject(std::string name, Transform* parent, bool isTemplate);
  void CreateHooksFor(SceneObject& obj);  // creation + enable hooks of an object that became active
  void DisableHooksFor(SceneObject& obj);
  void BeginFrame();  // frame counter, input, time
  void RunFixedSteps(const std::function<void(World&)>& afterHooks);
  void RunSystems(void (WorldSystem::*hook)(World&));
  void RunStarts();
  void RunFrameHooks();
  void RunRoutines();
  void RunLateHooks();
  void RunKeyEvents();
  template <class F>
  void RunHook(HookSchedule::Phase phase, const char* what, F&& call);
  void FlushDestroyed();
  void DestroyNow(SceneObject* obj);
  void EndComponent(Component& c);  // stop routines, disable and destroy hooks
  bool StepRoutine(RoutineEntry& e);
  template <class F>
  void Guard(const char* what, F&& f);

  // Scratch lists for tree walks that may nest (a hook activating another object); a deque keeps
  // outer lists in place while inner walks take new ones. Reused, so activation does not allocate.
  std::vector<SceneObject*>& AcquireScratch();
  void ReleaseScratch() { --scratchDepth_; }
  std::deque<std::vector<SceneObject*>> scratch_;
  size_t scratchDepth_ = 0;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;  // creation order; nulls are removed at the end of a frame
  HookSchedule hooks_;  // slot i is components_[i]
  std::vector<RoutineEntry> routines_;
  std::vector<std::function<void()>> afterStarts_, afterStartsRunning_;
  std::vector<WorldSystem*> systems_;
  FrameList steps_;
  float tickDt_ = 0.0f;  // the dt given to the running Tick
  std::vector<SceneObject*> destroyQueue_;
  std::vector<SceneObject*> dueScratch_;  // FlushDestroyed's list of due objects, kept for reuse
  std::uint64_t nextCreationOrder_ = 1;
  std::uint64_t nextRoutineId_ = 1;
  std::int64_t frame_ = 0;
  float fixedAccumulator_ = 0.0f;
  std::optional<float> fixedFrameTime_;
  int hookFailures_ = 0;
  bool componentsDirty_ = false;
  World* previous_ = nullptr;
};

}  // namespace engine
