// Fills the line renderer on its own object with a circle.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/components/LineRenderer.h"

class CircleRenderer : public engine::Component {
 public:
  // `steps` points on a circle of `radius` around the object, starting on +x, counter-clockwise;
  // the first point is not repeated (the line's loop setting closes the circle).
  void DrawCircle(int steps, float radius);

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::LineRenderer> circleRenderer;
};
