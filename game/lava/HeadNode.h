// The lava head: moves forward on its own and, while the pointer is held, turns its heading one
// fixed step per update towards the side the pointer moved, within a quarter turn either way.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/IUpdate.h"

class HeadFX;

class HeadNode : public engine::Component, public IUpdate {
 public:
  // Just inside a quarter turn: a step that would reach it is refused.
  static constexpr float kMaxAngle = 1.5707964f;

  // Forward speed, world units per second.
  float moveSpeed = 0.0f;
  // Direction of travel in the head's own axes; z follows sin(angle) every update. It is not
  // normalised, so a turned head moves a little faster than a straight one.
  glm::vec3 dir{0.0f, 0.0f, 1.0f};
  // Heading in radians; 0 = straight ahead, positive turns towards +z. Always inside ±kMaxAngle.
  float angle = 0.0f;
  // Turn step in radians per update.
  float addValue = 0.1f;

  bool isClickDown() const { return isClickDown_; }
  // True when the latest update turned the head.
  bool isChangeAngle() const { return isChangeAngle_; }
  HeadFX* fx() const { return fx_.Get(); }

  void Initialize();
  void GameUpdate() override;
  // dir.z = sin(angle).
  void Calculate();

 protected:
  void OnCreate() override;

 private:
  bool isClickDown_ = false;
  bool isChangeAngle_ = false;
  glm::vec3 downPos{0.0f};
  engine::Ref<HeadFX> fx_;
};
