// The state trigger's reaction.
#include "game/obstacles/SwtichState.h"

#include "engine/core/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/framework/Extend.h"
#include "game/lava/FailReason.h"
#include "game/obstacles/ObstacleTypes.h"

// The switch has no default, so a value outside the enum falls through to the return at the end:
// 42 becomes "42".
std::string GameStateName(GameState s) {
  switch (s) {
    case GameState::None: return "None";
    case GameState::Ready: return "Ready";
    case GameState::Playing: return "Playing";
    case GameState::Pause: return "Pause";
    case GameState::Fail: return "Fail";
    case GameState::Complete: return "Complete";
  }
  return std::to_string(static_cast<int>(s));
}

// Only a Fail target records a cause, chosen by where the trigger itself stands, not by the
// contact point.
void SwtichState::Function() {
  Extend::Log("游戏" + GameStateName(target));
  // A fail trigger beyond the ground is the sea's edge; any other one stops the run.
  if (target == GameState::Fail)
    fail_reason::NoteStop(fail_reason::OverGround(GetTransform().Position()) ? FailCause::Stopped
                                                                             : FailCause::OffTheGround);
  // Comes after the cause is noted, so the reason is already recorded when the state changes.
  ORVEX::Manager::GameManager::Instance().Switch(target);
}

EMBER_REGISTER(SwtichState) {
  engine::reflect::Register<SwtichState, ColliderBase>("SwtichState", "SwtichState")
      .Field("target", &SwtichState::target);
  obstacles::ObstacleType type;
  type.levelName = "SwtichState";
  type.toolName = "state";
  // The goal wins; any other state trigger stops the run and is never to be touched.
  type.plan = [](const ColliderBase& c, const obstacles::PlanContext&) {
    obstacles::PlanView view;
    if (static_cast<const SwtichState&>(c).target == GameState::Complete) {
      view.role = obstacles::PlanRole::Goal;
    } else {
      view.role = obstacles::PlanRole::Avoid;
      view.endsRun = true;
    }
    return view;
  };
  // A fail trigger is one of the sea's edge zones, beyond the ground on purpose.
  type.hazard = [](const ColliderBase& c) {
    return static_cast<const SwtichState&>(c).target == GameState::Fail ? std::string("off the ground") : std::string();
  };
  type.edgeZone = [](const ColliderBase& c) { return static_cast<const SwtichState&>(c).target == GameState::Fail; };
  obstacles::Declare<SwtichState>(std::move(type));
}
