// The bot's reading of the world and its pointer events.
#include "game/automation/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/UiLayout.h"
#include "game/core/GameManager.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/obstacles/ColliderBase.h"
#include "game/obstacles/ObstacleTypes.h"

namespace automation {
namespace {

using engine::InputEvent;
using ORVEX::Manager::GameManager;
using ORVEX::Manager::SceneManager;

// What an obstacle whose touch ends the run (a trap door to Fail, say) costs a planned line.
constexpr float kForbidden = -1000.0f;

glm::vec2 ScreenPoint(glm::vec2 fraction) {
  return {std::floor(fraction.x * static_cast<float>(engine::Screen::Width())),
          std::floor(fraction.y * static_cast<float>(engine::Screen::Height()))};
}

// A zone no planned line can reach: wholly beside the lanes (with the head's reach), or wholly
// beyond the goal of the current level.
bool OutOfPlan(const engine::geom::Aabb& box, const PlanParams& plan) {
  const float reach = plan.zLimit + plan.lossOutside + 1.0f;
  if (box.min.z > reach || box.max.z < -reach) return true;
  Scene* scene = SceneManager::Instance().Scene();
  if (!scene) return false;
  for (const auto& ref : scene->Colliders()) {
    const auto* goal = dynamic_cast<const ColliderBase*>(ref.Get());
    if (!goal || obstacles::PlanOf(*goal).role != obstacles::PlanRole::Goal || !goal->meshCollider()) continue;
    // Forward is -x: beyond the goal means further along -x than its far side.
    if (box.max.x < goal->meshCollider()->Bounds().min.x) return true;
  }
  return false;
}

// Names of the obstacles of no declared type the bot has reported (each world starts afresh).
std::set<std::string>& UndeclaredTold() {
  static std::set<std::string> told;
  static const bool reset = (engine::World::AddResetHook([] { told.clear(); }), true);
  (void)reset;
  return told;
}

}  // namespace

AutoPlayer::AutoPlayer(AutoPlayerOptions options) : options_(options), planner_(options.plan) {}

glm::vec2 AutoPlayer::PressPoint() const { return ScreenPoint(options_.pressAt); }

void AutoPlayer::Press(glm::vec2 at) { engine::Input::Push({InputEvent::Type::PointerDown, at}); }
void AutoPlayer::Move(glm::vec2 at) { engine::Input::Push({InputEvent::Type::PointerMove, at}); }

void AutoPlayer::Release() {
  engine::Input::Push({InputEvent::Type::PointerUp, {pointerX_, pointerY_}});
  holding_ = false;
}

void AutoPlayer::Tap(glm::vec2 at) {
  Press(at);
  tapAt_ = at;
  releaseNext_ = true;
  tapped_ = true;
  framesSinceTap_ = 0;
}

bool AutoPlayer::TapButton(engine::World& world, const char* path) {
  const std::optional<glm::vec2> at = engine::ui::ScreenCenterOf(world, "[UI]", path);
  if (!at) return false;
  Tap(glm::floor(*at));
  return true;
}

void AutoPlayer::BeforeFrame(engine::World& world) {
  headCanTurn_ = false;
  if (releaseNext_) {
    engine::Input::Push({InputEvent::Type::PointerUp, tapAt_});
    releaseNext_ = false;
  }
  if (!gm_) gm_ = world.FindComponent<GameManager>(true);
  GameManager* gm = gm_.Get();
  if (!gm) return;
  const GameState state = gm->state;
  if (state != seen_) {
    if (seen_ == GameState::Playing) RunEnded();
    // A start tap stays pending through the camera's flight (still Ready); any other change of
    // state is a new situation to answer.
    seen_ = state;
    framesInState_ = 0;
    panelFrames_ = 0;
    tapped_ = false;
  }
  ++framesInState_;
  ++framesSinceTap_;

  switch (state) {
    case GameState::Ready:
      if (holding_) Release();
      // Before the run: room for plans over every obstacle of the level.
      if (Scene* scene = SceneManager::Instance().Scene()) {
        const size_t n = scene->Colliders().size();
        input_.obstacles.reserve(n);
        planner_.Reserve(n, plan_);
      }
      // The flight to the play view takes 1.5 s; a start tap that changed nothing is repeated.
      if ((!tapped_ && framesInState_ >= options_.startDelay) || (tapped_ && framesSinceTap_ >= options_.retapAfter))
        Tap(ScreenPoint(options_.pressAt));
      break;
    case GameState::Playing:
      Steer(world);
      break;
    case GameState::Fail:
    case GameState::Complete: {
      if (holding_) Release();
      const char* button = state == GameState::Fail ? "Fail/FailBtn" : "Complete/CompleteBtn";
      // The panel animates in: its button is tapped once it has been up for a moment. A claim is
      // never repeated (it would pay twice); a retry that did not take is.
      if (!engine::ui::ScreenCenterOf(world, "[UI]", button)) {
        panelFrames_ = 0;
        break;
      }
      ++panelFrames_;
      const bool again = state == GameState::Fail && tapped_ && framesSinceTap_ >= options_.retapAfter;
      if (panelFrames_ >= options_.panelDelay && (!tapped_ || again)) TapButton(world, button);
      break;
    }
    default:
      break;
  }
}

void AutoPlayer::Steer(engine::World& world) {
  Lava* lava = Lava::Active.Get();
  HeadNode* head = lava ? lava->head() : nullptr;
  if (!head) return;
  if (!holding_) {
    // A fresh press: the head takes this x as its reference.
    const glm::vec2 at = PressPoint();
    pointerX_ = referenceX_ = at.x;
    pointerY_ = at.y;
    Press(at);
    holding_ = true;
    headCanTurn_ = true;
    framesSincePlan_ = options_.replanEvery;  // plan at once
    return;
  }

  // Replan on a schedule, and whenever an obstacle has been used up.
  int active = 0;
  if (Scene* scene = SceneManager::Instance().Scene())
    for (const auto& c : scene->Colliders())
      if (auto* o = dynamic_cast<ColliderBase*>(c.Get());
          o && o->GameObject().ActiveInHierarchy() && o->meshCollider() && o->meshCollider()->InSimulation())
        ++active;
  if (++framesSincePlan_ >= options_.replanEvery || active != activeObstacles_) {
    activeObstacles_ = active;
    Replan();
  }

  const glm::vec3 p = head->GetTransform().Position();
  const float s = -p.x;
  float desired = head->angle;
  if (!plan_.points.empty()) {
    // Follow the route's own slope a little ahead (the head answers a turn one update later and
    // needs a few updates for a large one) and pull back towards the route where it has drifted.
    const float lead = options_.lookahead;
    const float a = LavaPlanner::LateralAt(plan_, s + lead), b = LavaPlanner::LateralAt(plan_, s + lead + 0.5f);
    const float slope = (b - a) / 0.5f + options_.pull * (LavaPlanner::LateralAt(plan_, s + lead) - p.z);
    desired = std::asin(std::clamp(slope, -0.95f, 0.95f));
  }
  int step = 0;
  const float limit = HeadNode::kMaxAngle;
  if (desired > head->angle + options_.deadband && head->angle + head->addValue < limit) step = 1;
  if (desired < head->angle - options_.deadband && head->angle - head->addValue > -limit) step = -1;

  // The head turns in every steering tick in which the pointer is further from its reference x
  // than the dead zone, so one move goes past the dead zone by `dragPixels`, and the pointer goes
  // back onto the reference whenever no turn is wanted.
  const float deadZone = head->deadZone * static_cast<float>(engine::Screen::Width());
  const float x = referenceX_ + static_cast<float>(step) * (deadZone + options_.dragPixels);
  if (x != pointerX_) {
    pointerX_ = x;
    Move({pointerX_, pointerY_});
  }
  headCanTurn_ = true;
}

void AutoPlayer::Replan() {
  framesSincePlan_ = 0;
  if (!ReadLevel(input_, options_.plan, false)) return;
  planner_.Find(input_, plan_);
  ++plans_;
}

bool ReadLevel(PlanInput& input, const PlanParams& plan, bool visibleOnly) {
  Lava* lava = Lava::Active.Get();
  HeadNode* head = lava ? lava->head() : nullptr;
  LavaBehaviour* behaviour = lava ? lava->behaviour() : nullptr;
  Scene* scene = SceneManager::Instance().Scene();
  if (!head || !behaviour || !scene) return false;
  const engine::Camera* camera = visibleOnly ? engine::Camera::Main() : nullptr;
  if (visibleOnly && !camera) return false;

  const glm::vec3 p = head->GetTransform().Position();
  input.headS = -p.x;
  input.headZ = p.z;
  input.power = behaviour->curPower;
  input.drainPerUnit = behaviour->interval > 0.0f && head->moveSpeed > 0.0f
                           ? -behaviour->downValue / behaviour->interval / head->moveSpeed
                           : 0.0f;
  if (const auto* sphere = head->GetComponent<engine::SphereCollider>()) {
    const glm::vec3 sc = head->GetTransform().LossyScale();
    input.headRadius = sphere->radius * std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
  }

  const float width = static_cast<float>(engine::Screen::Width());
  const float height = static_cast<float>(engine::Screen::Height());
  input.obstacles.clear();
  for (const auto& ref : scene->Colliders()) {
    auto* c = dynamic_cast<ColliderBase*>(ref.Get());
    if (!c || !c->GameObject().ActiveInHierarchy()) continue;
    engine::MeshCollider* mc = c->meshCollider();
    if (!mc || !mc->InSimulation()) continue;
    const auto box = mc->Bounds();
    if (camera) {
      // On screen when its centre is: a player reads an obstacle once it is in view.
      const glm::vec3 at = camera->WorldToScreenPoint(box.Center());
      if (at.z <= 0.0f || at.x < 0.0f || at.x > width || at.y < 0.0f || at.y > height) continue;
    }
    // What the obstacle's type says it is; its footprint is its trigger's, as the planner sees
    // it from above.
    if (!obstacles::TypeOf(*c)) {
      // The level check reports it too; the bot says once per obstacle that it cannot plan for it.
      if (UndeclaredTold().insert(c->GameObject().Name()).second)
        engine::Log::Error("bot: " + c->GameObject().Name() + " is of no declared obstacle type; its line ignores it");
    }
    const obstacles::PlanView view = obstacles::PlanOf(*c, {behaviour->downValue});
    PlanObstacle o;
    o.s = -box.Center().x;
    o.z = box.Center().z;
    o.radius = 0.5f * std::max(box.Size().x, box.Size().z);
    o.power = view.power;
    switch (view.role) {
      case obstacles::PlanRole::Eat: o.kind = PlanObstacle::Kind::Gain; break;
      case obstacles::PlanRole::Goal: o.kind = PlanObstacle::Kind::Goal; break;
      case obstacles::PlanRole::Avoid:
        o.kind = view.drains ? PlanObstacle::Kind::Drain : PlanObstacle::Kind::Trap;
        if (view.endsRun) {
          // The sea's edge zones lie beside the lanes or past the goal, where no planned line
          // goes; as a circle round their middle they would bar the whole level.
          if (OutOfPlan(box, plan)) continue;
          o.power = kForbidden;
        }
        break;
      case obstacles::PlanRole::Neutral: continue;
    }
    input.obstacles.push_back(o);
  }
  return true;
}

void AutoPlayer::AfterFrame(engine::World& world) {
  if (!headCanTurn_ || !holding_) return;
  Lava* lava = Lava::Active.Get();
  HeadNode* head = lava ? lava->head() : nullptr;
  // The head took the pointer's x as its new reference when it turned.
  if (head && head->isChangeAngle()) referenceX_ = pointerX_;
}

}  // namespace automation
