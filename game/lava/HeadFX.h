// The head's particle effects: sparks while playing, fire and smoke played by the obstacles.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/components/ParticleSystem.h"

class HeadFX : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> fire;
  engine::Ref<engine::ParticleSystem> spark;
  engine::Ref<engine::ParticleSystem> smoke;

 protected:
  // Sparks run from Playing until Fail or Complete.
  void OnStart() override;

 private:
  void PlaySpark();
  void StopSpark();
};
