// The first lesson: after play starts, a hand sways left and right over the stream with the words
// "hold and drag", until the player steers for the first time. That first turn is saved
// ("HasSteered"), so a player who has steered never sees the hint again. It sits on the
// "SteerHint" node of the play layout, with the children "Hand" and "Label".
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Graphic;
class RectTransform;
}  // namespace engine

class SteerHint : public engine::Component {
 public:
  static constexpr const char* kSavedKey = "HasSteered";
  static constexpr const char* kText = "hold and drag";
  float swayWidth = 170.0f;   // reference pixels either side of the centre
  float swaySeconds = 1.6f;   // one sway left and right
  float fadeSeconds = 0.3f;

  bool HasSteered() const { return hasSteered_; }
  // 0 hidden .. 1 fully shown.
  float Shown() const { return alpha_; }

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void SetAlpha(float a);

  bool hasSteered_ = false;
  float alpha_ = 0.0f;
  float swayTime_ = 0.0f;
  engine::Ref<engine::RectTransform> hand_;
  // Every image and text of the hint with the alpha the layout gives it.
  struct Part {
    engine::Ref<engine::Graphic> graphic;
    float alpha = 1.0f;
  };
  std::vector<Part> parts_;
};
