// The stone's reaction: smoke, power, new look, shrink.
#include "game/obstacles/StoneObject.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/Extend.h"
#include "game/lava/HeadFX.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/obstacles/ObstacleTypes.h"
#include "game/framework/RefCheck.h"

// A touch plays smoke and a hit sound, swaps the material, hands power to the lava and starts the
// shrink; Reset undoes the swap. Both use the renderer looked up here, so creation must come
// first.
void StoneObject::OnCreate() {
  ColliderBase::OnCreate();
  meshRenderer_ = GetComponent<engine::MeshRenderer>();
}

void StoneObject::Function() {
  Lava& lava = Need(Lava::Active, "Lava.Active");
  HeadFX& fx = Need(Need(lava.head(), "Lava.head").fx(), "HeadNode.fx");
  Need(fx.smoke, "HeadFX.smoke").Play();
  engine::AudioService::Instance().Play(engine::Sound::StoneHit);
  Extend::Log("补充能量" + Extend::ToText(power));
  Need(meshRenderer_, "stone's mesh renderer").SetMaterial(tarMat.Get());
  Need(lava.behaviour(), "Lava.behaviour").AddPower(power);
  ShrinkIntoContact();
}

// Function leaves tarMat on the renderer, so without this a stone brought back would still look
// touched.
void StoneObject::Reset() {
  ColliderBase::Reset();
  Need(meshRenderer_, "stone's mesh renderer").SetMaterial(oriMat.Get());
}

EMBER_REGISTER(StoneObject) {
  engine::reflect::Register<StoneObject, ColliderBase>("StoneObject", "StoneObject")
      .Field("power", &StoneObject::power)
      .Field("oriMat", &StoneObject::oriMat)
      .Field("tarMat", &StoneObject::tarMat);
  obstacles::ObstacleType type;
  type.levelName = "StoneObject";
  type.toolName = "stone";
  type.check = [](const ColliderBase& c, const obstacles::ProblemReport& problem) {
    const auto& stone = static_cast<const StoneObject&>(c);
    // The negated test also reports NaN, which `power <= 0` would let through.
    if (!(stone.power > 0.0f)) problem("StoneObject.power", "must be above 0, is " + obstacles::Number(stone.power));
    if (!stone.oriMat) problem("StoneObject.oriMat", "not set");
    if (!stone.tarMat) problem("StoneObject.tarMat", "not set");
    // Looked up afresh rather than read from meshRenderer_, so the check does not depend on
    // OnCreate having run.
    if (!c.GameObject().GetComponent<engine::MeshRenderer>()) problem("MeshRenderer", "missing (a stone changes its look)");
  };
  type.plan = [](const ColliderBase& c, const obstacles::PlanContext&) {
    // No sign test, as the check reports any power not above 0; a power of 5 gives Eat with 5,
    // endsRun and drains staying false.
    return obstacles::PlanView{obstacles::PlanRole::Eat, static_cast<const StoneObject&>(c).power};
  };
  // With hazard and edgeZone left unset, HazardOf gives an empty string and IsEdgeZone false.
  obstacles::Declare<StoneObject>(std::move(type));
}
