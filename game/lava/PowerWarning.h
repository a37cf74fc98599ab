// The low-power warning: once the power left would last no more than `warnSeconds` of drain,
// the head and both lines dim and pulse, a warning sound plays and the phone ticks once. The
// threshold is time, not a fixed amount, so it follows the lava's drain: at the stream's speed
// those seconds still carry it past the longest gap between two stones of any level.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class LavaBehaviour;
namespace engine {
class PointLight;
class Renderer;
}  // namespace engine

class PowerWarning : public engine::Component {
 public:
  float warnSeconds = 5.0f;  // seconds of drain left when the warning starts
  float pulseHz = 2.5f;      // pulses of the dimmed look per second
  float dimTo = 0.3f;        // brightness at the bottom of a pulse (1 = the normal look)

  // The power at or below which the warning shows: `warnSeconds` of the lava's drain.
  static float ThresholdOf(const LavaBehaviour& b, float warnSeconds);
  float Threshold() const;
  bool IsLow() const { return low_; }
  // 1 with the normal look, down to `dimTo` at the bottom of a pulse.
  float Brightness() const { return brightness_; }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  // A renderer's own material and the look it had before any dimming.
  struct Look {
    engine::Ref<engine::Renderer> renderer;
    glm::vec4 color{1.0f};
    glm::vec3 emission{0.0f};
    float glow = 0.0f;
  };
  void Keep(engine::Renderer* r);
  void Apply(float brightness);
  void Warn();

  bool low_ = false;
  float brightness_ = 1.0f;
  float pulseStart_ = 0.0f;
  engine::Ref<LavaBehaviour> behaviour_;
  Look looks_[3];  // the head, the trail, the power line
  int lookCount_ = 0;
  engine::Ref<engine::PointLight> light_;
  float lightIntensity_ = 0.0f;
};
