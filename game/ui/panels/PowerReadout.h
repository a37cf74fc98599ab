// The power readout of the heads-up display: a bar that fills with the power left and its value
// in digits, red and pulsing with the stream once the low-power warning is on. It sits on the
// "PowerBar" node of the play layout, with the children "Fill" (the bar) and "Value" (digits).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

class PowerReadout : public engine::Component {
 public:
  float fullPower = 24.0f;  // the power that fills the bar (twice the start power)
  glm::vec4 normalColor{1.0f, 0.706f, 0.231f, 1.0f};
  glm::vec4 lowColor{1.0f, 0.29f, 0.18f, 1.0f};

  // The digits shown for `power`: rounded up, so a stream that still flows never reads 0.
  static int Shown(float power);
  // The power the readout stands for: the start power while a run is being set up, else the
  // power left.
  static float PowerToShow();

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  engine::Ref<engine::RectTransform> fill_;
  engine::Ref<engine::Image> fillImage_;
  engine::Ref<engine::Text> value_;
  float fullWidth_ = 0.0f;
  int shown_ = -1;
};
