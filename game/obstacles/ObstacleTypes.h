// The obstacle types a level can hold, each declared once by the type's own file: its name in a
// level file, its rules for the level check, what the bot's planner makes of it, what it is to a
// run that it ends, and its name in the level tools (tools/levelgen.py, whose own list of
// obstacle types a test holds against this one). The level check, the bots and the difficulty
// table ask here instead of knowing the types; an obstacle whose type is not declared is a
// mistake the level check reports.
#pragma once
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

class ColliderBase;

namespace obstacles {

// What the planner makes of an obstacle.
enum class PlanRole {
  Eat,      // a touch gives power: worth steering into
  Avoid,    // a touch takes power or ends the run: keep clear
  Goal,     // wins the level
  Neutral,  // the planner takes no notice
};

struct PlanView {
  PlanRole role = PlanRole::Neutral;
  float power = 0.0f;    // what a touch does to the power
  bool endsRun = false;  // an Avoid whose touch ends the run: never to be touched
  bool drains = false;   // an Avoid that drains like a cold pool rather than striking like a spike
};

// What the planner knows of the lava when it asks.
struct PlanContext {
  float downValue = 0.0f;  // the lava's power change per interval (negative: a drain)
};

// A number as the level check writes it ("-5", "0.25", "1e+30").
std::string Number(float v);

// Reports one problem of an obstacle: the field at fault ("StoneObject.power") and what is wrong.
using ProblemReport = std::function<void(const std::string& field, const std::string& what)>;

struct ObstacleType {
  std::string levelName;  // its component's type in a level file ("StoneObject")
  std::string toolName;   // its name in the level tools ("stone")
  // The type's own rules, beyond those every obstacle follows (a trigger mesh collider, on the
  // ground ahead of the start); none when empty.
  std::function<void(const ColliderBase&, const ProblemReport&)> check;
  std::function<PlanView(const ColliderBase&, const PlanContext&)> plan;
  // What a run ended by it ended by ("spike", "cold pool", ...); empty for what ends none.
  std::function<std::string(const ColliderBase&)> hazard;
  // True for a zone that lies beyond the ground on purpose (the sea's edges): the placement rules
  // do not apply to it, and the level check looks for such zones along the level's sides.
  std::function<bool(const ColliderBase&)> edgeZone;
};

// Declares an obstacle type; `T` must derive from ColliderBase. Called from the type's own file,
// at start-up.
template <class T>
void Declare(ObstacleType type);

// The declared type of `c` (its most derived class), or null when it has none.
const ObstacleType* TypeOf(const ColliderBase& c);
// Every declared type, in declaration order.
const std::vector<const ObstacleType*>& Types();

// The view of `c` for the planner; Neutral for an obstacle whose type is not declared.
PlanView PlanOf(const ColliderBase& c, const PlanContext& context = {});
// Empty for an obstacle whose type is not declared.
std::string HazardOf(const ColliderBase& c);
bool IsEdgeZone(const ColliderBase& c);

namespace detail {
void Declare(const std::type_info& type, ObstacleType declared);
}

template <class T>
void Declare(ObstacleType type) {
  detail::Declare(typeid(T), std::move(type));
}

}  // namespace obstacles
