// UI tweens on the engine's float tweens: fade a graphic's alpha, slide a rect's anchored
// position. Each starts now from the current value, stops silently if its component dies, and
// takes the usual options in a chain:
//   engine::tween::AnchorPos(rect, {0, -80}, 0.3f).SetEase(engine::Ease::OutBack).OnComplete(...);
#pragma once
#include <glm/glm.hpp>

#include "engine/tween/Tweens.h"

namespace engine {
class Graphic;
class RectTransform;
class CanvasGroup;
}  // namespace engine

namespace engine::tween {

// The graphic's colour alpha to `alpha` (ends at exactly `alpha`).
TweenBuilder FadeAlpha(Graphic& graphic, float alpha, float duration);
// A canvas group's alpha, fading a whole panel with everything in it.
TweenBuilder FadeGroup(CanvasGroup& group, float alpha, float duration);
// The anchored position to `target`; the transform follows on every step.
TweenBuilder AnchorPos(RectTransform& rect, const glm::vec2& target, float duration);

}  // namespace engine::tween
