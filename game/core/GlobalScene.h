// The overview scene between levels: the camera's overview and middle anchors and the
// level-complete explosion (a timeline, particle systems, and the objects swapped by it).
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/TimelinePlayer.h"

class GlobalScene : public engine::Component {
 public:
  // The name the explosion timeline's end signal calls (it runs EndExplode on its target).
  static constexpr const char* kEndExplodeSignal = "GlobalScene.EndExplode";

  engine::Ref<engine::SceneObject> globalCameraTrans;  // the camera's overview place
  engine::Ref<engine::SceneObject> middleCameraTrans;  // passed through between overview and play
  std::vector<engine::Ref<engine::ParticleSystem>> particles;
  engine::Ref<engine::SceneObject> origin;   // shown before the explosion
  engine::Ref<engine::SceneObject> explode;  // the explosion

  // Plays the timeline and, with vibration on, a 10 s continuous buzz.
  void PlayExplode();
  // The timeline's end: shows the complete panel and stops the buzz.
  void EndExplode();
  // Back to before the explosion: origin shown, explosion and particle objects hidden.
  void Reset();

  engine::TimelinePlayer* director() const { return director_.Get(); }

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::TimelinePlayer> director_;
};
