// What a level scene asks of its obstacles: each obstacle registers with the scene it starts in
// (its start hook, defined with the scene in Scene.cpp, calls RegistCollider; once the starts
// are over the scene has the pools readied for the effects of all of them), and the scene
// brings it back and takes back its effects when the level is handed out again or put away. The
// obstacles themselves live in game/obstacles and never call the scene.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class LevelObstacle : public engine::Component {
 public:
  // Gives the obstacle's effects (its crack and fire) back to their pools.
  virtual void GiveBackEffects() = 0;
  // Before play: readies the pools for a touch of every one of `obstacles` (the scene's, as far
  // as they have started), so a touch in play clones nothing. Called once its obstacles have
  // started and as each run of the level begins.
  virtual void ReserveEffects(const std::vector<engine::Ref<LevelObstacle>>& obstacles) {}

 protected:
  // Registers with the current level scene, which readies its obstacles' effects once they have
  // all started.
  void OnStart() override;
};
