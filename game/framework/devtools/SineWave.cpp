// The travelling sine wave.
#include "game/framework/devtools/SineWave.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

// Looks up the line renderer once at creation, then recomputes every point each frame from the
// time since the level loaded. No phase is carried between frames, so DrawAt gives the same curve
// for the same time and field values.
void SineWave::OnCreate() { line = GetComponent<engine::LineRenderer>(); }

void SineWave::OnFrame() { Draw(); }

void SineWave::Draw() { DrawAt(engine::Time::TimeSinceLevelLoad()); }

void SineWave::DrawAt(float t) {
  engine::LineRenderer* l = line.Get();
  if (!l) return;
  // A negative count is treated as zero, which empties the line.
  const int n = std::max(points, 0);
  l->SetPositionCount(n);
  for (int i = 0; i < n; ++i) {
    // A single point has no spread to divide: it stands at the first limit.
    const float progress = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    const float x = xLimits.x + (xLimits.y - xLimits.x) * std::clamp(progress, 0.0f, 1.0f);
    // With frequency 1, x from 0 to 1 spans one full turn of 6.2831855 radians. Positive speed and
    // frequency move the crests towards smaller x.
    const float y = amplitude * std::sin(t * movementSpeed + x * (frequency * 6.2831855f));
    l->SetPosition(i, {x, y, 0.0f});
  }
}

EMBER_REGISTER(SineWave) {
  engine::reflect::Register<SineWave, engine::Component>("SineWave", "SineWave")
      .Field("points", &SineWave::points)
      .Field("amplitude", &SineWave::amplitude)
      .Field("frequency", &SineWave::frequency)
      .Field("xLimits", &SineWave::xLimits)
      .Field("movementSpeed", &SineWave::movementSpeed);
}
