// The part of the screen that no notch, rounded corner or system bar covers, as insets in pixels
// set by the platform (or the browser page), and a component that keeps a UI rect inside it.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class RectTransform;

// Insets in screen pixels from each edge; all zero unless the platform reports a cut-out.
class SafeArea {
 public:
  static float Top() { return top_; }
  static float Bottom() { return bottom_; }
  static float Left() { return left_; }
  static float Right() { return right_; }
  // Negative values count as zero.
  static void Set(float top, float bottom, float left, float right);
  static void Reset() { Set(0, 0, 0, 0); }
  // The safe rectangle in pixels (origin lower left); never smaller than zero.
  static glm::vec2 Min();
  static glm::vec2 Size();

 private:
  static inline float top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
};

// Stretches its rect over the safe area: the anchors are set to the safe rectangle measured in
// the parent rect (normally the canvas root), the offsets to zero. Each edge can be left alone,
// e.g. a bottom bar that should reach the screen edge under a home indicator.
class SafeAreaFitter : public Component {
 public:
  bool fitTop = true;
  bool fitBottom = true;
  bool fitLeft = true;
  bool fitRight = true;

  // Applies the current safe area now (the UI layout pass calls this every frame).
  void Apply();

 protected:
  void OnCreate() override;
};

}  // namespace engine
