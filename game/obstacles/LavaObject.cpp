// The lava object's reaction: fire for a gift, smoke for a loss, then the shrink.
#include "game/obstacles/LavaObject.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/Extend.h"
#include "game/lava/HeadFX.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/framework/RefCheck.h"

// The power has to change before this returns, because OnContactBegin compares the readings on
// either side of the call to show the change and note the hit.
void LavaObject::Function() {
  Lava& lava = Need(Lava::Active, "Lava.Active");
  HeadFX& fx = Need(Need(lava.head(), "Lava.head").fx(), "HeadNode.fx");
  engine::AudioService::Instance().Play(engine::Sound::Fire);
  // A power of exactly 0 counts as a gift and plays the fire.
  if (power >= 0.0f)
    Need(fx.fire, "HeadFX.fire").Play();
  else
    Need(fx.smoke, "HeadFX.smoke").Play();
  Extend::Log("补充能量" + Extend::ToText(power));
  Need(lava.behaviour(), "Lava.behaviour").curPower += power;
  // The pivot goes to colliderPos_, which OnContactBegin set before calling here.
  ShrinkIntoContact(virParent_);
}

EMBER_REGISTER(LavaObject) {
  engine::reflect::Register<LavaObject, ColliderBase>("LavaObject", "LavaObject").Field("power", &LavaObject::power);
}
