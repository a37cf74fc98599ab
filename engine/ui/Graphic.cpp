// Graphic, Image and Text: colours, the rect a graphic needs, and the per-letter effect lists.
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {
[[maybe_unused]] const bool kTypesLinked = ui::detail::LinkTypes();
}

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::OnCreate() {
  // A graphic is always placed by a rect; objects built in code often add only the graphic.
  if (!GetComponent<RectTransform>()) GameObject().AddComponent<RectTransform>();
}

void Text::SetText(std::string s) {
  if (s == text) return;
  text = std::move(s);
  ClearLetterEffects();
}

void Text::ResizeLetterEffects(size_t count) {
  letterOffsets_.resize(count, glm::vec2(0.0f));
  letterAlpha_.resize(count, 1.0f);
}

size_t CountCodepoints(std::string_view text) {
  // The same decoding as the font's layout, so letter indices agree with the renderer's.
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) DecodeUtf8(text, i);
  return n;
}

}  // namespace engine
