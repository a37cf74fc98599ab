// The circle line.
#include "game/framework/devtools/CircleRenderer.h"

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

// Looked up once and kept as a Ref; without a line renderer on the object, DrawCircle returns
// without drawing.
void CircleRenderer::OnCreate() { circleRenderer = GetComponent<engine::LineRenderer>(); }

void CircleRenderer::DrawCircle(int steps, float radius) {
  engine::LineRenderer* line = circleRenderer.Get();
  if (!line) return;
  line->SetPositionCount(steps);
  for (int i = 0; i < steps; ++i) {
    // The division is by `steps`, not `steps - 1`, so the last point stops one step short of the
    // first: 4 steps give 0, 90, 180 and 270 degrees. With 0 steps the loop body is not entered.
    const float angle = static_cast<float>(i) / static_cast<float>(steps) * 2.0f * engine::math::kPi;
    line->SetPosition(i, {std::cos(angle) * radius, std::sin(angle) * radius, 0.0f});
  }
}

EMBER_REGISTER(CircleRenderer) {
  engine::reflect::Register<CircleRenderer, engine::Component>("CircleRenderer", "CircleRenderer");
}
