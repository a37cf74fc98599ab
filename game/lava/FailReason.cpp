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

bool hasFatalHit = false;
FailCause fatalHit = FailCause::OutOfPower;

// Whether the head stands over the level's "Ground" (its drawn box seen from above). A level
// without one counts as all ground.
bool HeadOverGround(const Lava& lava) {
  const HeadNode* head = lava.head();
  ::Scene* scene = ORVEX::Manager::SceneManager::Instance().Scene();
  engine::Transform* ground = scene ? scene->GetTransform().Find("Ground") : nullptr;
  const engine::MeshRenderer* r = ground ? ground->Object().GetComponent<engine::MeshRenderer>() : nullptr;
  if (!head || !r) return true;
  const engine::BoundingBox box = r->Bounds();
  const glm::vec3 p = head->GetTransform().Position();
  return p.x >= box.min.x && p.x <= box.max.x && p.z >= box.min.z && p.z <= box.max.z;
}

}  // namespace

const char* Text(FailCause cause) {
  switch (cause) {
    case FailCause::OutOfPower: return "out of power";
    case FailCause::OffTheGround: return "off the ground";
    case FailCause::Spikes: return "burnt out on the spikes";
    case FailCause::ColdPool: return "drained by a cold pool";
    case FailCause::Stopped: return "the flow was stopped";
  }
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
  if (change == 0.0f) return;
  hasFatalHit = change < 0.0f && after <= 0.0f;
  fatalHit = cause;
}

FailCause Decide(float power, bool overGround, bool hadFatalHit, FailCause hit) {
  // With power left, the run was ended from outside: by the sea's edge zone or something else.
  if (power > 0.0f) return overGround ? FailCause::Stopped : FailCause::OffTheGround;
  if (hadFatalHit) return hit;
  return overGround ? FailCause::OutOfPower : FailCause::OffTheGround;
}

FailCause TakeCurrent() {
  const Lava* lava = Lava::Active.Get();
  const LavaBehaviour* b = lava ? lava->behaviour() : nullptr;
  const FailCause cause = b ? Decide(b->curPower, HeadOverGround(*lava), hasFatalHit, fatalHit) : FailCause::Stopped;
  hasFatalHit = false;
  return cause;
}

}  // namespace fail_reason

EMBER_REGISTER(FailReason) {
  engine::World::AddResetHook([] { fail_reason::NoteHit(FailCause::OutOfPower, 1.0f, 1.0f); });
}
