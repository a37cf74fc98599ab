// What a level scene asks of its obstacles: each obstacle registers with the scene it starts in
// (its start hook, defined with the scene in Scene.cpp, calls RegistCollider), and the scene
// brings it back and takes back its effects when the level is handed out again or put away. The
// obstacles themselves live in game/obstacles and never call the scene.
#pragma once
#include "engine/core/Component.h"

class LevelObstacle : public engine::Component {
 public:
  // Gives the obstacle's effects (its crack and fire) back to their pools.
  virtual void GiveBackEffects() = 0;

 protected:
  // Registers with the current level scene.
  void OnStart() override;
};
