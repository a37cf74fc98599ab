// The trap's reaction.
#include "game/obstacles/TrapObject.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeRegistry.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/obstacles/ObstacleTypes.h"
#include "game/framework/RefCheck.h"

Lava* TrapObject::lava() const { return Lava::Active.Get(); }

void TrapObject::Function() {
  Lava& l = Need(lava(), "Lava.Active");
  LavaBehaviour& b = Need(l.behaviour(), "Lava.behaviour");
  // downValue is negative for a lava that drains, so adding it twice takes power away: -2 gives a
  // change of -4.
  b.AddPower(b.downValue + b.downValue);
  engine::AudioService::Instance().Play(engine::Sound::Trap);
  // The setback grows with the heading's length: length 1 moves the head back 0.1 units, length 5
  // moves it 0.5.
  HeadNode& head = Need(l.head(), "Lava.head");
  // The stored heading (not normalised) is taken as a world vector here.
  head.GetTransform().SetPosition(colliderPos_ - 0.1f * head.dir);
}

EMBER_REGISTER(TrapObject) {
  engine::reflect::Register<TrapObject, ColliderBase>("TrapObject", "TrapObject");
  obstacles::ObstacleType type;
  type.levelName = "TrapObject";
  type.toolName = "spike";
  // A touch takes two intervals' worth of the lava's drain (see Function).
  type.plan = [](const ColliderBase&, const obstacles::PlanContext& lava) {
    return obstacles::PlanView{obstacles::PlanRole::Avoid, 2.0f * lava.downValue};
  };
  type.hazard = [](const ColliderBase&) { return std::string("spike"); };
  obstacles::Declare<TrapObject>(std::move(type));
}
