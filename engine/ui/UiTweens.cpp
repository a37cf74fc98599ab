// UI tween front ends over engine::tween::Floats.
#include "engine/ui/UiTweens.h"

#include "engine/tween/FloatTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::tween {

namespace {
void ApplyAlpha(void* context, int /*channel*/, const float* v) { static_cast<Graphic*>(context)->SetAlpha(v[0]); }
void ApplyGroupAlpha(void* context, int /*channel*/, const float* v) { static_cast<CanvasGroup*>(context)->alpha = v[0]; }
void ApplyAnchorPos(void* context, int /*channel*/, const float* v) {
  static_cast<RectTransform*>(context)->SetAnchoredPosition({v[0], v[1]});
}
}  // namespace

TweenBuilder FadeAlpha(Graphic& graphic, float alpha, float duration) {
  const float from[1] = {graphic.Alpha()};
  const float to[1] = {alpha};
  return Floats(graphic, from, to, duration, &ApplyAlpha, &graphic);
}

TweenBuilder FadeGroup(CanvasGroup& group, float alpha, float duration) {
  const float from[1] = {group.alpha};
  const float to[1] = {alpha};
  return Floats(group, from, to, duration, &ApplyGroupAlpha, &group);
}

TweenBuilder AnchorPos(RectTransform& rect, const glm::vec2& target, float duration) {
  // The start is read through the transform, so a node just moved by code starts where it shows.
  const glm::vec2 start = rect.AnchoredPosition();
  const float from[2] = {start.x, start.y};
  const float to[2] = {target.x, target.y};
  return Floats(rect, from, to, duration, &ApplyAnchorPos, &rect);
}

}  // namespace engine::tween
