// The UI drawables written into the renderer's draw list as quads and texts.
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/ui/UiDraw.h"

namespace engine::ui {

namespace {
// Turns each visible drawable into a quad or a text in the render list. ForEachDrawable runs the
// layout and supplies the drawables in order; images pass through ToListShape, and one whose shape
// it refuses is dropped. Texts also carry per-letter offsets and alphas when the drawable has
// them.
bool ToListShape(ImageShape s, UIShape& out) {
  switch (s) {
    case ImageShape::Rect: out = UIShape::Rect; return true;
    case ImageShape::RoundedRect: out = UIShape::RoundedRect; return true;
    case ImageShape::Circle: out = UIShape::Circle; return true;
    case ImageShape::Coin: out = UIShape::Coin; return true;
    case ImageShape::Gear: out = UIShape::Gear; return true;
    case ImageShape::VibrationIcon: out = UIShape::VibrationIcon; return true;
    case ImageShape::MusicIcon: out = UIShape::MusicIcon; return true;
    case ImageShape::Star: out = UIShape::Star; return true;
    case ImageShape::Spark: out = UIShape::Spark; return true;
    case ImageShape::Hand: out = UIShape::Hand; return true;
    case ImageShape::Custom: return false;
  }
  return false;
}
}  // namespace

void AppendToRenderList(World& world, RenderList& list, int baseOrder) {
  ForEachDrawable(world, [&](const UiDrawable& d) {
    // Taken from the drawable's own position, so a dropped image leaves a gap: with baseOrder 100,
    // drawables 1 and 3 keep 101 and 103 when 2 is dropped.
    const int order = baseOrder + d.order;
    if (d.kind == UiDrawableKind::Image) {
      UIQuad q;
      if (!ToListShape(d.shape, q.shape)) return;
      q.center = d.center;
      q.size = d.size;
      q.rotationDeg = d.rotationDeg;
      q.color = d.color;
      q.cornerRadiusPx = d.cornerRadiusPx;
      q.order = order;
      list.AddUIQuad(q);
      return;
    }
    // List texts are not rotated: an unrotated box starts at the lower-left corner, a turned one
    // is approximated by its upright box around the same centre.
    const bool upright = std::abs(d.rotationDeg) < 0.01f;
    // For a turned text with centre (100, 50) and size (40, 20) the box starts at (80, 40).
    const glm::vec2 pos = upright ? d.corners[0] : d.center - 0.5f * d.size;
    UIText& t = list.AddUIText(d.text, pos, d.pixelSize, d.color, d.halign, d.valign, d.size);
    t.order = order;
    if (d.letterOffsets.empty() && d.letterAlpha.empty()) return;
    // Effects go by code point, not by byte, so a multi-byte UTF-8 character takes one entry.
    const size_t letters = CountCodepoints(d.text);
    std::span<LetterFx> fx = list.AddLetterFx(t, static_cast<std::uint32_t>(letters));
    const float rad = d.rotationDeg * math::kDegToRad;
    const float c = std::cos(rad), s = std::sin(rad);
    for (size_t i = 0; i < fx.size(); ++i) {
      // Either span may be shorter than the text or empty: letters beyond its end get no offset
      // and full alpha.
      const glm::vec2 o = i < d.letterOffsets.size() ? d.letterOffsets[i] * d.pixelScale : glm::vec2(0.0f);
      // The box stays upright, but the offsets still turn with the rect: at 90 degrees (10, 0)
      // becomes (0, 10).
      fx[i].offsetPx = upright ? o : glm::vec2(c * o.x - s * o.y, s * o.x + c * o.y);
      fx[i].alpha = i < d.letterAlpha.size() ? d.letterAlpha[i] : 1.0f;
    }
  });
}

}  // namespace engine::ui
