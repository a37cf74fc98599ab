// The cause of a failed run.
#include "game/lava/FailReason.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/components/MeshRenderer.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"

namespace fail_reason {
namespace {

// NoteHit and NoteStop write this pair and TakeCurrent reads it, then clears the flag; fatalHit
// counts only while the flag is true.
bool hasFatalHit = false;
FailCause fatalHit = FailCause::OutOfPower;

}  // namespace

const char* Text(FailCause cause) {
  switch (cause) {
    case FailCause::OutOfPower: return "out of power";
    case FailCause::OffTheGround: return "off the ground";
    case FailCause::Spikes: return "burnt out on the spikes";
    case FailCause::ColdPool: return "drained by a cold pool";
    case FailCause::Stopped: return "the flow was stopped";
  }
  // Reached only by a value outside the enumerators, so the result is never null.
  return "";
}

const char* Hint(FailCause cause) {
  switch (cause) {
    case FailCause::OutOfPower: return "eat the stones to keep flowing";
    case FailCause::OffTheGround: return "keep to the dark rock";
    case FailCause::Spikes: return "steer around the red spikes";
    case FailCause::ColdPool: return "blue pools drain power";
    case FailCause::Stopped: return "try the level again";
  }
  return "";
}

void NoteHit(FailCause cause, float change, float after) {
  // A hit that changed nothing must not clear a fatal hit noted earlier.
  if (change == 0.0f) return;
  // A change of -5 leaving -2 is fatal; a later +10 leaving 8 clears it, because the run goes on.
  hasFatalHit = change < 0.0f && after <= 0.0f;
  fatalHit = cause;
}

void NoteStop(FailCause cause) {
  hasFatalHit = true;
  fatalHit = cause;
}

bool OverGround(const glm::vec3& p) {
  ::Scene* scene = ORVEX::Manager::SceneManager::Instance().Scene();
  engine::Transform* ground = scene ? scene->GetTransform().Find("Ground") : nullptr;
  const engine::MeshRenderer* r = ground ? ground->Object().GetComponent<engine::MeshRenderer>() : nullptr;
  if (!r) return true;
  const engine::BoundingBox box = r->Bounds();
  // Height is ignored, and a point exactly on an edge counts as over the ground.
  return p.x >= box.min.x && p.x <= box.max.x && p.z >= box.min.z && p.z <= box.max.z;
}

FailCause Decide(float power, bool overGround, bool hadFatalHit, FailCause hit) {
  // A noted cause wins over power and position: after NoteStop the run may still have power 5, yet
  // the trigger's cause is reported.
  if (hadFatalHit) return hit;
  // With power left the run was ended from outside: out over the sea, or stopped.
  if (power > 0.0f) return overGround ? FailCause::Stopped : FailCause::OffTheGround;
  return overGround ? FailCause::OutOfPower : FailCause::OffTheGround;
}

// Without a lava or its behaviour the answer is Stopped, and a missing head counts as over the
// ground. Call it once per failed run: with power -2 over the ground after a spike, the first call
// gives Spikes and a second gives OutOfPower.
FailCause TakeCurrent() {
  const Lava* lava = Lava::Active.Get();
  const LavaBehaviour* b = lava ? lava->behaviour() : nullptr;
  const HeadNode* head = lava ? lava->head() : nullptr;
  const bool overGround = !head || OverGround(head->GetTransform().Position());
  const FailCause cause = b ? Decide(b->curPower, overGround, hasFatalHit, fatalHit) : FailCause::Stopped;
  hasFatalHit = false;
  return cause;
}

}  // namespace fail_reason

EMBER_REGISTER(FailReason) {
  // A gain that leaves power clears the flag between worlds; a change of 0 would return early and
  // keep the old hit.
  engine::World::AddResetHook([] { fail_reason::NoteHit(FailCause::OutOfPower, 1.0f, 1.0f); });
}
