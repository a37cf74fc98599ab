// Fills the line renderer on its own object with a sine wave that travels as time passes,
// redrawn every frame.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/components/LineRenderer.h"

class SineWave : public engine::Component {
 public:
  int points = 0;
  float amplitude = 1.0f;
  float frequency = 1.0f;              // waves per unit of x
  glm::vec2 xLimits{0.0f, 1.0f};       // x of the first and of the last point
  float movementSpeed = 1.0f;          // phase, radians per second

  // The wave at the time since the scene was loaded.
  void Draw();
  // The wave at time `t` seconds.
  void DrawAt(float t);

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  engine::Ref<engine::LineRenderer> line;
};
