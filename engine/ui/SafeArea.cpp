// Safe-area insets and the fitter that stretches a rect over the safe part of the screen.
#include "engine/ui/SafeArea.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {
[[maybe_unused]] const bool kTypesLinked = ui::detail::LinkTypes();
// Each test world starts with a screen that has no cut-outs.
const bool kResetHook = (World::AddResetHook([] { SafeArea::Reset(); }), true);
}  // namespace

void SafeArea::Set(float top, float bottom, float left, float right) {
  top_ = std::max(0.0f, top);
  bottom_ = std::max(0.0f, bottom);
  left_ = std::max(0.0f, left);
  right_ = std::max(0.0f, right);
}

glm::vec2 SafeArea::Min() {
  const glm::vec2 size = Size();
  // Insets larger than the screen leave an empty rect at the clamped lower-left corner.
  return {std::min(left_, static_cast<float>(Screen::Width()) - size.x),
          std::min(bottom_, static_cast<float>(Screen::Height()) - size.y)};
}

glm::vec2 SafeArea::Size() {
  return {std::max(0.0f, static_cast<float>(Screen::Width()) - left_ - right_),
          std::max(0.0f, static_cast<float>(Screen::Height()) - top_ - bottom_)};
}

void SafeAreaFitter::OnCreate() {
  if (!GetComponent<RectTransform>()) GameObject().AddComponent<RectTransform>();
  Apply();
}

void SafeAreaFitter::Apply() {
  RectTransform* rt = GetComponent<RectTransform>();
  if (!rt) return;
  RectTransform* parent = rt->ParentRectTransform();
  if (!parent) return;
  // The parent's extent on the screen (UI parents of a fitter are not rotated).
  glm::vec2 c[4];
  parent->GetScreenCorners(c);
  glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
  glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  const glm::vec2 span = hi - lo;
  if (span.x <= 0 || span.y <= 0) return;
  const glm::vec2 safeMin = SafeArea::Min();
  const glm::vec2 safeMax = safeMin + SafeArea::Size();
  // Inside the parent as well: a parent smaller than the screen clamps the anchors.
  glm::vec2 aMin = glm::clamp((safeMin - lo) / span, glm::vec2(0.0f), glm::vec2(1.0f));
  glm::vec2 aMax = glm::clamp((safeMax - lo) / span, aMin, glm::vec2(1.0f));
  if (!fitLeft) aMin.x = 0.0f;
  if (!fitBottom) aMin.y = 0.0f;
  if (!fitRight) aMax.x = 1.0f;
  if (!fitTop) aMax.y = 1.0f;
  rt->anchorMin = aMin;
  rt->anchorMax = aMax;
  rt->sizeDelta = glm::vec2(0.0f);
  rt->SetAnchoredPosition(glm::vec2(0.0f));
}

}  // namespace engine
