// The lava object's reaction: fire for a gift, smoke for a loss, then the shrink.
#include "game/obstacles/LavaObject.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/Extend.h"
#include "game/lava/HeadFX.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/obstacles/ObstacleTypes.h"
#include "game/framework/RefCheck.h"

// A touch plays the fire sound and one effect chosen by the sign of power, changes the lava's
// power by that amount and ends with the shrink. The registration below describes the object to
// the level check, the planner and the hazard query, which go by the same field.
void LavaObject::Function() {
  Lava& lava = Need(Lava::Active, "Lava.Active");
  HeadFX& fx = Need(Need(lava.head(), "Lava.head").fx(), "HeadNode.fx");
  engine::AudioService::Instance().Play(engine::Sound::Fire);
  if (power >= 0.0f)
    Need(fx.fire, "HeadFX.fire").Play();
  else
    Need(fx.smoke, "HeadFX.smoke").Play();
  Extend::Log("补充能量" + Extend::ToText(power));
  Need(lava.behaviour(), "Lava.behaviour").curPower += power;
  ShrinkIntoContact();
}

EMBER_REGISTER(LavaObject) {
  engine::reflect::Register<LavaObject, ColliderBase>("LavaObject", "LavaObject").Field("power", &LavaObject::power);
  obstacles::ObstacleType type;
  type.levelName = "LavaObject";
  type.toolName = "pool";
  // The table is keyed by the exact class, so these rules only get a LavaObject and the static
  // casts hold.
  type.check = [](const ColliderBase& c, const obstacles::ProblemReport& problem) {
    if (static_cast<const LavaObject&>(c).power == 0.0f) problem("LavaObject.power", "0 does nothing");
  };
  // A feeding pool is eaten like a stone; a cold one drains.
  type.plan = [](const ColliderBase& c, const obstacles::PlanContext&) {
    const float power = static_cast<const LavaObject&>(c).power;
    // Zero counts as feeding, as in Function; -5 gives Avoid with power -5 and drains set.
    obstacles::PlanView view{power >= 0.0f ? obstacles::PlanRole::Eat : obstacles::PlanRole::Avoid, power};
    view.drains = power < 0.0f;
    return view;
  };
  type.hazard = [](const ColliderBase& c) {
    return static_cast<const LavaObject&>(c).power < 0.0f ? std::string("cold pool") : std::string();
  };
  // Moved into the table, so every rule has to be set before this call.
  obstacles::Declare<LavaObject>(std::move(type));
}
