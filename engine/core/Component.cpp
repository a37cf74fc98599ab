// Component helpers that need the world.
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

// Forwards a component's requests to its owner object and that object's world, so nearly
// everything here needs owner_ to be set first.
Transform& Component::GetTransform() const { return owner_->GetTransform(); }
World& Component::GetWorld() const { return owner_->World(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_->ActiveInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) owner_->World().RefreshLive(*this);
  // An uncreated component only has its flag changed. Testing created_ first also keeps one
  // without an owner from reaching owner_.
  if (!created_ || !owner_->ActiveInHierarchy()) return;
  if (on && !enableCalled_) {
    // Set before the hook runs, so a SetEnabled(false) made inside OnEnable finds it true and
    // still runs OnDisable.
    enableCalled_ = true;
    OnEnable();
  } else if (!on && enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
}

void Component::OnFixedStep() { owner_->World().RetireHook(*this, HookSchedule::kNoFixedStep); }
void Component::OnFrame() { owner_->World().RetireHook(*this, HookSchedule::kNoFrame); }
void Component::OnLateFrame() { owner_->World().RetireHook(*this, HookSchedule::kNoLateFrame); }
void Component::OnKeyEvent(const KeyEvent&) { owner_->World().RetireHook(*this, HookSchedule::kNoKeyEvent); }

RoutineHandle Component::StartRoutine(Routine r) { return owner_->World().StartRoutine(*this, std::move(r)); }
void Component::StopRoutine(RoutineHandle h) { owner_->World().StopRoutine(h); }
void Component::StopAllRoutines() { owner_->World().StopRoutinesOf(*this); }

}  // namespace engine
