// Base of the level's obstacles: trigger mesh colliders that react when the lava touches them.
// A touch logs, ticks the haptics, lets the obstacle react (Function) and, for obstacles that are
// consumed, opens a crack 0.15 below the contact point and lights a small fire at it, both from
// the pools. Every obstacle registers with the level scene it starts in (LevelObstacle's start).
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Colliders.h"
#include "game/core/LevelObstacle.h"
#include "game/lava/FailReason.h"

class CrackControl;

class ColliderBase : public LevelObstacle {
 public:
  static inline const std::string fxPath = "Prefab/FireSmallYellow";
  static inline const std::string crackPath = "Prefab/CrackControl";

  engine::MeshCollider* meshCollider() const { return meshCollider_.Get(); }
  // The contact point of the latest touch.
  const glm::vec3& colliderPos() const { return colliderPos_; }
  engine::SceneObject* planeFX() const { return planeFX_.Get(); }
  CrackControl* crackControl() const { return crackControl_.Get(); }
  // World position and local scale when the object was created.
  const glm::vec3& position() const { return position_; }
  const glm::vec3& scale() const { return scale_; }
  // The object a shrink scales around ("virParent"): made as the obstacle starts, next to it and
  // inactive, and used again by every shrink; nullptr for obstacles that do not shrink.
  engine::SceneObject* virParent() const { return pivot_.Get(); }

  // Collider on again, world position and local scale back as they were at creation.
  virtual void Reset();
  // Gives the crack and the fire back to their pools.
  void RecycleFX();
  // RecycleFX, and the fires reserved but not lit are dropped: a fire's particles draw random
  // numbers in frame order, so fires are reserved afresh for each run of a level (after the
  // coins and panels made since), where on-demand ones would be made.
  void GiveBackEffects() override;
  // Readies the pooled cracks, fires and notices that touching every one of `obstacles` takes.
  void ReserveEffects(const std::vector<engine::Ref<LevelObstacle>>& obstacles) override;

 protected:
  void OnCreate() override;
  // Registers with the level scene, then readies the shrink's pivot (before play, so a touch
  // makes no object).
  void OnStart() override;
  void OnContactBegin(engine::Collider& other) override;
  // The obstacle's reaction to a touch.
  virtual void Function() = 0;
  // Traps and state triggers are not consumed: no crack, no fire.
  virtual bool MakesCrackAndFire() const { return true; }
  // What a loss of power from this obstacle ends a run as, when it takes the last of it.
  virtual FailCause LossCause() const { return FailCause::OutOfPower; }
  // Obstacles that shrink away when touched (they call ShrinkIntoContact).
  virtual bool ShrinksOnTouch() const { return false; }
  // Shrinks the obstacle into the contact point around its pivot (0.5 s), with its collider off
  // from now; at the end it is put back under its parent, deactivated and Reset(), and the pivot
  // is parked again.
  void ShrinkIntoContact();

  engine::Ref<engine::MeshCollider> meshCollider_;
  glm::vec3 colliderPos_{0.0f};

 private:
  // The lava's current power (0 without a lava), read around the reaction.
  static float PowerNow();
  // The pivot, parked (inactive) under the obstacle's parent; made when there is none.
  engine::SceneObject& ReadyPivot();

  engine::Ref<engine::SceneObject> planeFX_;
  engine::Ref<CrackControl> crackControl_;
  glm::vec3 position_{0.0f};
  glm::vec3 scale_{1.0f};
  engine::Ref<engine::SceneObject> pivot_;
};
