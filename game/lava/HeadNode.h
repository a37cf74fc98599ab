// The lava head: moves forward on its own and, while the pointer is held, turns its heading one
// fixed step towards the side the pointer moved, within a quarter turn either way. Steering runs
// on its own clock of 60 ticks per second of game time, so the same drag turns the same at any
// frame rate: each tick compares the held pointer's x (between frames, the x on the straight line
// from where it was at the last tick to where it is now) with the x of the last turn.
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
  // One steering tick: the game was tuned at 60 updates per second, one step per update.
  static constexpr float kSteerTick = 1.0f / 60.0f;
  // Ticks one frame may run; a longer stall drops the rest rather than turning in one burst.
  static constexpr int kMaxSteerTicksPerFrame = 6;

  // Forward speed, world units per second.
  float moveSpeed = 0.0f;
  // Direction of travel in the head's own axes; z follows sin(angle) every update. It is not
  // normalised, so a turned head moves a little faster than a straight one.
  glm::vec3 dir{0.0f, 0.0f, 1.0f};
  // Heading in radians; 0 = straight ahead, positive turns towards +z. Always inside ±kMaxAngle.
  float angle = 0.0f;
  // Turn step in radians per steering tick.
  float addValue = 0.1f;
  // How far the held pointer must move from the x of the last turn before a tick turns, as a
  // fraction of the screen's width (so it feels the same on every screen). 0: any move turns.
  float deadZone = 0.0f;

  bool isClickDown() const { return isClickDown_; }
  // True when the latest update turned the head.
  bool isChangeAngle() const { return isChangeAngle_; }
  HeadFX* fx() const { return fx_.Get(); }

  void Initialize();
  // Play starts or resumes: the head was not updated meanwhile and saw no press or release, so
  // steering goes on from the pointer as it is now (a finger held since "TAP TO PLAY" steers
  // from where it rests; a pointer that came up meanwhile is no longer held).
  void TakeUpPointer();
  void GameUpdate() override;
  // dir.z = sin(angle).
  void Calculate();

 protected:
  void OnCreate() override;

 private:
  // Steering ticks due in this frame, taken from the steering clock.
  int TakeSteerTicks();
  // One tick's comparison of pointer x `x` with the x of the last turn; true when it turned.
  bool SteerTick(float x, const glm::vec3& pointer);

  bool isClickDown_ = false;
  bool isChangeAngle_ = false;
  glm::vec3 downPos{0.0f};
  // Game time not yet spent on steering ticks, and the pointer x at the last tick while held.
  double steerClock_ = 0.0;
  float lastTickX_ = 0.0f;
  engine::Ref<HeadFX> fx_;
};
