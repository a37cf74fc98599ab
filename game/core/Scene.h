// A level scene: the root of one level's objects, with the camera's play anchor, the lava's start
// anchor and the list of the level's obstacles. Level scenes are pooled per template; handing
// one out again brings its obstacles back, putting it away takes back their cracks and fires.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/core/LevelObstacle.h"
#include "game/framework/Pool.h"

class Scene : public engine::Component, public IPool {
 public:
  engine::Ref<engine::SceneObject> playCameraTrans;  // the camera's place while the level is played
  engine::Ref<engine::SceneObject> startTrans;       // where the lava starts a run

  // Adds an obstacle unless it is listed already (each obstacle registers when it starts).
  void RegistCollider(LevelObstacle* colliderBase);
  // Activates every registered obstacle, in registration order, gives back its crack and fire,
  // and has the effects of all of them readied for the run. Also the fail panel's retry.
  void ReActiveCollider();

  // Handed out by the pool: the obstacles come back.
  void Wake() override;
  // Given back to the pool: cracks and fires go back, obstacles keep their active state.
  void Recycle() override;

  const std::vector<engine::Ref<LevelObstacle>>& Colliders() const { return colliders; }
  // Has the effects of every registered obstacle readied once the current starts are over (the
  // level's obstacles start together): one reservation however many register.
  void ReserveEffectsOnceStarted();

 private:
  // Readies the effects of every registered obstacle (through the first one still alive).
  void ReserveEffects();

  std::vector<engine::Ref<LevelObstacle>> colliders;
  bool reservePending_ = false;
};
