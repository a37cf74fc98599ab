// The world: object ownership, lifecycle hooks and the frame.
//
// World::Tick runs the world's frame list, nothing else. The engine's frame (EngineFrame):
//   "input and time"   frame counter (the one place it moves), queued input, delta time
//   "ui events"        systems: UI event system (press/release on controls, selection, clicks)
//   "fixed steps"      0.02 s steps, as many as the elapsed time holds: fixed hooks, then physics
//   "start hooks"      components that have not started, in creation order
//   "frame hooks"      in creation order
//   "routines"         component routines, one step each
//   "tweens"           systems: tweens
//   "late hooks"       late-frame hooks
//   "key events"       this frame's key events to every component
//   "destroy"          objects whose destroy delay has run out are destroyed
//   "render"           systems: render (and screenshots)
// A game session adds its own steps around these (game/boot/SessionFrame.cpp).
#include "engine/core/World.h"

#include <algorithm>
#include <exception>

#include "engine/core/Clone.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Input.h"

namespace engine {
namespace {
World* g_current = nullptr;
std::vector<std::function<void()>>& ResetHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

World::World() : steps_(EngineFrame()) {
  previous_ = g_current;
  g_current = this;
  Time::s_ = Time::kInitial;
}

World::~World() {
  // Destroy hooks run while the world is still whole; then everything goes at once.
  for (Component* c : components_)
    if (c && c->created_ && !c->destroyed_) {
      c->destroyed_ = true;
      Guard("destroy hook", [&] { c->OnDestroy(); });
    }
  routines_.clear();
  components_.clear();
  hooks_.Clear();
  roots_.clear();
  objects_.clear();
  for (auto& hook : ResetHooks()) hook();
  if (g_current == this) g_current = previous_;
}

World* World::Current() { return g_current; }

void World::AddResetHook(std::function<void()> hook) { ResetHooks().push_back(std::move(hook)); }

template <class F>
void World::Guard(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ++hookFailures_;
    Log::Error(std::string("failure in ") + what + ": " + e.what());
  }
}

// ---- objects ---------------------------------------------------------------------------------

SceneObject* World::NewObject(std::string name, Transform* parent, bool isTemplate) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name), isTemplate));
  SceneObject* obj = objects_.back().get();
  if (parent) {
    obj->transform_.parent_ = parent;
    parent->children_.push_back(&obj->transform_);
    obj->RefreshActiveInHierarchy();
  } else if (!isTemplate) {
    roots_.push_back(obj);
  }
  return obj;
}

SceneObject* World::CreateObject(std::string name, Transform* parent) {
  SceneObject* o = NewObject(std::move(name), parent, false);
  o->objectsBuilt_ = true;
  return o;
}

SceneObject* World::CreateUnborn(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, false);
}

SceneObject* World::CreateTemplate(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true);
}

void World::RegisterComponent(Component& c) {
  c.creationOrder_ = nextCreationOrder_++;
  c.slot_ = static_cast<std::uint32_t>(components_.size());
  components_.push_back(&c);
  hooks_.Add(0);
  RefreshLive(c);
  // A component added to a live, active object comes to life at once.
  SceneObject& o = *c.owner_;
  if (o.ActiveInHierarchy() && !o.template_ && o.objectsBuilt_) {
    c.created_ = true;
    Guard("create hook", [&] { c.OnCreate(); });
    if (c.enabled_ && !c.enableCalled_ && !c.destroyed_ && o.ActiveInHierarchy()) {
      c.enableCalled_ = true;
      Guard("enable hook", [&] { c.OnEnable(); });
    }
  }
}

std::vector<SceneObject*>& World::AcquireScratch() {
  if (scratchDepth_ == scratch_.size()) scratch_.emplace_back();
  std::vector<SceneObject*>& v = scratch_[scratchDepth_++];
  v.clear();
  return v;
}

void World::CreateHooksFor(SceneObject& obj) {
  // Creation hooks first for the whole tree, then enable hooks, as one object coming to life.
  std::vector<SceneObject*>& tree = AcquireScratch();
  std::vector<SceneObject*>& stack = AcquireScratch();
  stack.push_back(&obj);
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->activeSelf_ || o->template_) continue;
    o->objectsBuilt_ = true;
    tree.push_back(o);
    for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
      stack.push_back(&(*it)->Object());
  }
  for (SceneObject* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->created_ || c->destroyed_) continue;
      c->created_ = true;
      Guard("create hook", [&] { c->OnCreate(); });
    }
  for (SceneObject* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->created_ && c->enabled_ && !c->enableCalled_ && !c->destroyed_ && o->ActiveInHierarchy()) {
        c->enableCalled_ = true;
        Guard("enable hook", [&] { c->OnEnable(); });
      }
    }
  ReleaseScratch();
  ReleaseScratch();
}

void World::DisableHooksFor(SceneObject& obj) {
  std::vector<SceneObject*>& stack = AcquireScratch();
  stack.push_back(&obj);
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (auto& cp : o->components_) {
      Component* c = cp.get();
      StopRoutinesOf(*c);  // deactivation stops the routines running on the object
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guard("disable hook", [&] { c->OnDisable(); });
      }
    }
    for (Transform* t : o->transform_.children_)
      if (t->Object().activeSelf_) stack.push_back(&t->Object());
  }
  ReleaseScratch();
}

void World::OnActiveChanged(SceneObject& obj, bool wasActive) {
  if (obj.template_) return;
  const bool now = obj.ActiveInHierarchy();
  if (now == wasActive) return;
  if (now)
    CreateHooksFor(obj);
  else
    DisableHooksFor(obj);
}

void World::OnReparented(SceneObject& obj, bool wasRoot, bool wasActive) {
  if (obj.template_) return;
  const bool isRoot = obj.transform_.parent_ == nullptr;
  if (wasRoot && !isRoot) roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
  if (!wasRoot && isRoot) roots_.push_back(&obj);
  OnActiveChanged(obj, wasActive);
}

int World::RootIndex(const SceneObject& o) const {
  auto it = std::find(roots_.begin(), roots_.end(), &o);
  return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}

size_t World::ObjectCount() const {
  size_t n = 0;
  for (const auto& o : objects_)
    if (!o->template_ && !o->destroyPending_) ++n;
  return n;
}

void World::BringToLife(const std::vector<SceneObject*>& objects) {
  for (SceneObject* o : objects) o->objectsBuilt_ = true;
  for (SceneObject* o : objects)
    if (o->ActiveInHierarchy() && !o->template_) CreateHooksFor(*o);
}

// ---- cloning ---------------------------------------------------------------------------------

SceneObject* World::Instantiate(const SceneObject& source, Transform* parent) {
  CloneOptions options;
  options.newObject = [this](const std::string& name, Transform* under) { return NewObject(name, under, false); };
  options.fail = [](const SceneObject&, const std::string& why) { Log::Error(why); };
  SceneObject* root = CloneTree(source, parent, source.ActiveSelf(), options);
  BringToLife({root});
  return root;
}

// ---- destruction -----------------------------------------------------------------------------

void World::Destroy(SceneObject* obj, float delay) {
  if (!obj || obj->template_) return;
  const float at = Time::GameTime() + (delay > 0 ? delay : 0);
  if (obj->destroyAt_ < 0 || at < obj->destroyAt_) obj->destroyAt_ = at;
  if (std::find(destroyQueue_.begin(), destroyQueue_.end(), obj) == destroyQueue_.end()) destroyQueue_.push_back(obj);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  EndComponent(*c);
  componentsDirty_ = true;
}

void World::EndComponent(Component& c) {
  // Its routines stop first, then disable and destroy hooks, so no hook sees a routine resume.
  StopRoutinesOf(c);
  if (c.enableCalled_) {
    c.enableCalled_ = false;
    Guard("disable hook", [&] { c.OnDisable(); });
  }
  c.destroyed_ = true;
  RefreshLive(c);
  if (c.created_) Guard("destroy hook", [&] { c.OnDestroy(); });
}

void World::DestroyImmediate(SceneObject* obj) {
  if (!obj) return;
  DestroyNow(obj);
  FlushDestroyed();
}

void World::DestroyNow(SceneObject* obj) {
  // Children first; the tree leaves the hierarchy and every hook sees a consistent world.
  while (!obj->transform_.children_.empty()) DestroyNow(&obj->transform_.children_.back()->Object());
  for (auto& sys : systems_) sys->OnObjectDestroyed(*obj);
  for (auto& c : obj->components_)
    if (!c->destroyed_) EndComponent(*c);
  obj->transform_.DetachFromParent();
  roots_.erase(std::remove(roots_.begin(), roots_.end(), obj), roots_.end());
  destroyQueue_.erase(std::remove(destroyQueue_.begin(), destroyQueue_.end(), obj), destroyQueue_.end());
  obj->destroyPending_ = true;
  componentsDirty_ = true;
}

void World::FlushDestroyed() {
  // Due objects go; an object whose parent is also due goes with the parent.
  // The list's storage is kept between frames (taken out while in use, so a destroy hook that
  // flushes again gets a list of its own).
  std::vector<SceneObject*> due = std::move(dueScratch_);
  due.clear();
  for (SceneObject* o : destroyQueue_)
    if (o->destroyAt_ <= Time::GameTime() + 1e-6f) due.push_back(o);
  for (SceneObject* o : due)
    if (!o->destroyPending_) DestroyNow(o);
  due.clear();
  dueScratch_ = std::move(due);
  if (!componentsDirty_) return;
  componentsDirty_ = false;
  size_t kept = 0;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c) continue;
    if (c->destroyed_) {
      c->slot_ = Component::kNoSlot;
      continue;
    }
    c->slot_ = static_cast<std::uint32_t>(kept);
    components_[kept] = c;
    hooks_.Move(i, kept);
    ++kept;
  }
  components_.resize(kept);
  hooks_.Truncate(kept);
  // Free the memory of objects that are gone, and of destroyed components on live objects.
  for (auto& o : objects_)
    if (!o->destroyPending_)
      o->components_.erase(std::remove_if(o->components_.begin(), o->components_.end(),
                                          [](const std::unique_ptr<Component>& c) { return c->destroyed_; }),
                           o->components_.end());
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const std::unique_ptr<SceneObject>& o) { return o->destroyPending_; }),
                 objects_.end());
}

void World::UnloadScene() {
  std::vector<SceneObject*> roots = roots_;
  for (SceneObject* r : roots)
    if (!r->persistent_) DestroyNow(r);
  FlushDestroyed();
  Time::s_.levelLoadTime = Time::s_.time;
}

// ---- find ------------------------------------------------------------------------------------

SceneObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->template_ && !o->destroyPending_ && o->name_ == name && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

SceneObject* World::FindIncludingInactive(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->template_ && !o->destroyPending_ && o->name_ == name) return o.get();
  return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (!o->template_ && !o->destroyPending_ && o->tag_ == tag && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

// ---- routines --------------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Component& owner, Routine r) {
  if (!owner.owner_->ActiveInHierarchy() || owner.destroyed_) return {};
  RoutineEntry e;
  e.owner = &owner;
  e.routine = std::move(r);
  e.id = nextRoutineId_++;
  const std::uint64_t id = e.id;
  // The first step runs at once, as part of the call that started the routine.
  bool alive = true;
  try {
    alive = e.routine.Advance();
  } catch (const std::exception& ex) {
    ++hookFailures_;
    Log::Error(std::string("failure in routine: ") + ex.what());
    alive = false;
  }
  if (!alive) return {id};
  routines_.push_back(std::move(e));
  return {id};
}

void World::StopRoutine(RoutineHandle h) {
  for (auto& e : routines_)
    if (e.id == h.id) e.stopped = true;
}

void World::StopRoutinesOf(const Component& owner) {
  for (auto& e : routines_)
    if (e.owner.Unchecked() == &owner) e.stopped = true;
}

bool World::StepRoutine(RoutineEntry& e) {
  const YieldValue& v = e.routine.Current();
  if (v.IsWait() && !v.wait->Tick()) return true;
  return e.routine.Advance();
}

void World::RunRoutines() {
  // Routines started during this walk already ran their first step; they wait for next frame.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (e.stopped) continue;
    Component* owner = e.owner.Get();
    if (!owner || !owner->IsActiveAndEnabled()) {
      if (!owner || !owner->owner_->ActiveInHierarchy()) e.stopped = true;
      continue;
    }
    bool alive = false;
    // A step may start routines, which grows routines_ and can move its entries: the routine
    // being advanced is stepped from outside the vector and put back by index.
    RoutineEntry running;
    running.routine = std::move(routines_[i].routine);
    try {
      alive = StepRoutine(running);
    } catch (const std::exception& ex) {
      ++hookFailures_;
      Log::Error(std::string("failure in routine: ") + ex.what());
    }
    routines_[i].routine = std::move(running.routine);
    if (!alive) routines_[i].stopped = true;
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return e.stopped; }),
                  routines_.end());
}

// ---- contacts --------------------------------------------------------------------------------

void World::DispatchContact(SceneObject& target, Collider& other, bool begins) {
  // A handler may destroy the object at once; the handle tells when to stop.
  const Ref<SceneObject> alive(&target);
  World& w = *target.world_;
  const size_t n = target.components_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!alive.Get() || i >= target.components_.size()) return;
    Component* c = target.components_[i].get();
    if (!c->created_ || c->destroyed_) continue;
    if (begins)
      w.Guard("contact hook", [&] { c->OnContactBegin(other); });
    else
      w.Guard("contact end hook", [&] { c->OnContactEnd(other); });
  }
}

// ---- the frame -------------------------------------------------------------------------------

void World::AddSystem(WorldSystem* s) {
  if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void World::RemoveSystem(WorldSystem* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

void World::RunSystems(void (WorldSystem::*hook)(World&)) {
  for (size_t i = 0; i < systems_.size(); ++i) (systems_[i]->*hook)(*this);
}

void World::RefreshLive(const Component& c) {
  if (c.slot_ >= hooks_.Size()) return;  // a template's, or not registered yet
  const std::uint8_t s = hooks_.State(c.slot_);
  const bool live = c.enabled_ && !c.destroyed_ && c.owner_->ActiveInHierarchy();
  hooks_.SetState(c.slot_, static_cast<std::uint8_t>(live ? s | HookSchedule::kLive : s & ~HookSchedule::kLive));
}

void World::RetireHook(const Component& c, HookSchedule::StateBit hook) {
  if (c.slot_ < hooks_.Size()) hooks_.SetState(c.slot_, hooks_.State(c.slot_) | hook);
}

// One phase's walk: the components due in it, in creation order. Components registered during the
// walk wait for the next one; one that leaves or joins the live set ahead of the walk is skipped
// or reached.
template <class F>
void World::RunHook(HookSchedule::Phase phase, const char* what, F&& call) {
  const size_t n = components_.size();
  for (size_t i = hooks_.NextDue(phase, 0); i < n && i < components_.size(); i = hooks_.NextDue(phase, i + 1))
    if (Component* c = components_[i]) Guard(what, [&] { call(*c); });
}

void World::RunFixedSteps(const std::function<void(World&)>& afterHooks) {
  // Fixed steps follow scaled time, so a paused clock runs no physics.
  fixedAccumulator_ += Time::s_.delta;
  int steps = 0;
  while (fixedAccumulator_ >= Time::kFixedDeltaTime - 1e-6f && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= Time::kFixedDeltaTime;
    ++steps;
    RunHook(HookSchedule::kFixedStep, "fixed-step hook", [](Component& c) { c.OnFixedStep(); });
    afterHooks(*this);
  }
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;
}

void World::RunStarts() {
  RunHook(HookSchedule::kStart, "start hook", [this](Component& c) {
    if (!c.created_) return;
    c.started_ = true;
    hooks_.SetState(c.slot_, hooks_.State(c.slot_) | HookSchedule::kStarted);
    c.OnStart();
  });
  if (afterStarts_.empty()) return;
  // Ones asked for while these run wait for the next frame's starts.
  std::swap(afterStarts_, afterStartsRunning_);
  for (auto& then : afterStartsRunning_) Guard("after-starts action", then);
  afterStartsRunning_.clear();
}

void World::RunFrameHooks() { RunHook(HookSchedule::kFrame, "frame hook", [](Component& c) { c.OnFrame(); }); }

void World::RunLateHooks() { RunHook(HookSchedule::kLateFrame, "late-frame hook", [](Component& c) { c.OnLateFrame(); }); }

void World::RunKeyEvents() {
  for (const KeyEvent& e : Input::KeyEvents())
    RunHook(HookSchedule::kKeyEvent, "key-event hook", [&e](Component& c) { c.OnKeyEvent(e); });
}

void World::BeginFrame() {
  ++frame_;  // the one place the frame counter moves
  Log::SetFrame(frame_);
  Time::s_.frame = frame_;

  Input::BeginFrame(frame_);

  const float dt = tickDt_;
  const float unscaled = fixedFrameTime_ ? *fixedFrameTime_ : (dt < 0 ? 0 : (dt > kMaxFrameTime ? kMaxFrameTime : dt));
  Time::s_.unscaledDelta = unscaled;
  Time::s_.delta = unscaled * Time::s_.timeScale;
  Time::s_.unscaledTime += unscaled;
  Time::s_.time += Time::s_.delta;
}

FrameList World::EngineFrame() {
  return {
      {"input and time", [](World& w) { w.BeginFrame(); }},
      {"ui events", [](World& w) { w.RunSystems(&WorldSystem::OnEventSystem); }},
      FixedSteps([](World& w) { w.RunSystems(&WorldSystem::OnPhysicsStep); }),
      {"start hooks", [](World& w) { w.RunStarts(); }},
      {"frame hooks", [](World& w) { w.RunFrameHooks(); }},
      {"routines", [](World& w) { w.RunRoutines(); }},
      {"tweens", [](World& w) { w.RunSystems(&WorldSystem::OnTweens); }},
      {"late hooks", [](World& w) { w.RunLateHooks(); }},
      {"key events", [](World& w) { w.RunKeyEvents(); }},
      {"destroy", [](World& w) { w.FlushDestroyed(); }},
      {"render", [](World& w) { w.RunSystems(&WorldSystem::OnRender); }},
  };
}

FrameStep World::FixedSteps(std::function<void(World&)> afterHooks) {
  return {"fixed steps", [afterHooks = std::move(afterHooks)](World& w) { w.RunFixedSteps(afterHooks); }};
}

void World::Tick(float dt) {
  tickDt_ = dt;
  for (size_t i = 0; i < steps_.size(); ++i) steps_[i].run(*this);
}

}  // namespace engine
