// Numbers that shrink to fit their rectangle.
#include "game/ui/panels/NumberText.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

void NumberText::Show(engine::Text& text, std::string digits) {
  // Taken once from the untouched text: fontSize is overwritten below, and rereading it would let
  // one long number cap every shorter one after it.
  if (layoutSize_ <= 0.0f) layoutSize_ = text.fontSize;
  const auto* rect = text.GameObject().GetComponent<engine::RectTransform>();
  const float width = rect ? rect->Rect().size.x : 0.0f;
  const float count = static_cast<float>(std::max<std::size_t>(digits.size(), 1));
  // With a layout size of 40 and a width of 118, five digits stay at 40 and ten drop to 20.
  text.fontSize = width > 0.0f ? std::min(layoutSize_, width / (count * kWidestDigit)) : layoutSize_;
  text.SetText(std::move(digits));
}
