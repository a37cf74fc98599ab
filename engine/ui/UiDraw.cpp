// Collecting the visible graphics of every canvas in draw order.
#include "engine/ui/UiDraw.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/MathUtil.h"
#include "engine/core/World.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTypes.h"
#include "engine/ui/UiWalk.h"

namespace engine::ui {

namespace {
[[maybe_unused]] const bool kTypesLinked = detail::LinkTypes();

// The canvas list of the outermost call is kept between frames; a call made from inside a
// callback (rare) uses its own.
struct CanvasList {
  static std::vector<Canvas*>& Shared() {
    static std::vector<Canvas*> v;
    return v;
  }
  static inline int depth = 0;
  std::vector<Canvas*> own;
  std::vector<Canvas*>& list;
  // The depth test runs before the increment, so the outermost list binds to Shared() and a nested
  // one to its own vector. If a nested call refilled the shared vector, the outer loop would go on
  // indexing a changed list. The destructor lowers depth even when a callback throws.
  CanvasList() : list(depth == 0 ? Shared() : own) { ++depth; }
  ~CanvasList() { --depth; }
  CanvasList(const CanvasList&) = delete;
  CanvasList& operator=(const CanvasList&) = delete;
};

// Passes each visible graphic to fn as a UiDrawable built on the stack, so a callback that wants
// to keep one must copy it.
template <class Fn>
void VisitDrawables(World& world, Fn&& fn) {
  Layout(world);
  CanvasList canvases;
  RootCanvases(world, canvases.list);
  // Runs on across canvases, so a later canvas continues the numbering instead of restarting at
  // zero.
  int order = 0;
  for (size_t ci = 0; ci < canvases.list.size(); ++ci) {
    Canvas& canvas = *canvases.list[ci];
    const detail::CanvasScreenMapping toScreen(canvas);
    detail::WalkCanvas(canvas, [&](const detail::WalkNode& n) {
      if (!n.rect || !(n.kinds & detail::kGraphic)) return;
      const SceneObject& obj = n.transform->Object();
      for (const auto& comp : obj.Components()) {
        const std::uint16_t kinds = detail::KindsOf(*comp);
        if (!(kinds & detail::kGraphic)) continue;
        const auto* g = static_cast<const Graphic*>(comp.get());
        if (!g->Enabled() || !g->IsActiveAndEnabled()) continue;
        UiDrawable d;
        d.graphic = g;
        d.object = &obj;
        d.color = g->DrawColor();
        d.color.a *= n.alpha;
        // Written as a negated test so that a NaN alpha is dropped too. A graphic at 0.5 in groups
        // that multiply to 0.5 arrives here with 0.25.
        if (!(d.color.a > 0.0f)) continue;
        toScreen.Corners(n, d.corners);
        // Corners run lower left, upper left, upper right, lower right, so 3 minus 0 is the bottom
        // edge and 1 minus 0 the left edge.
        const glm::vec2 across = d.corners[3] - d.corners[0];
        const glm::vec2 up = d.corners[1] - d.corners[0];
        d.center = 0.25f * (d.corners[0] + d.corners[1] + d.corners[2] + d.corners[3]);
        d.size = {glm::length(across), glm::length(up)};
        d.rotationDeg = d.size.x > 0 ? std::atan2(across.y, across.x) * math::kRadToDeg : 0.0f;
        // Screen pixels per unit of the node's own rect. Without a screen-space canvas it is
        // measured from the result: a rect 20 high that covers 40 pixels gives 2. Width stands in
        // when the height is zero, and 1 when both are.
        if (toScreen.ScreenSpace())
          d.pixelScale = toScreen.Scale() * glm::length(glm::vec3(n.toCanvas[1]));
        else
          d.pixelScale = n.r.size.y > 0 ? d.size.y / n.r.size.y : n.r.size.x > 0 ? d.size.x / n.r.size.x : 1.0f;
        d.sortingOrder = canvas.sortingOrder;
        if (kinds & detail::kText) {
          const auto* text = static_cast<const Text*>(g);
          // Only the string decides here; text in a zero-sized rect is still passed on, unlike the
          // images below.
          if (text->text.empty()) continue;
          d.kind = UiDrawableKind::Text;
          d.text = text->text;
          d.font = text->font;
          d.pixelSize = text->fontSize * d.pixelScale;
          d.alignment = text->alignment;
          d.halign = HorizontalOf(text->alignment);
          d.valign = VerticalOf(text->alignment);
          d.bold = text->bold;
          d.letterOffsets = text->LetterOffsets();
          d.letterAlpha = text->LetterAlpha();
        } else {
          if (!(d.size.x > 0.0f) || !(d.size.y > 0.0f)) continue;
          d.kind = UiDrawableKind::Image;
          if (kinds & detail::kImage) {
            const auto* image = static_cast<const Image*>(g);
            d.shape = image->shape;
            d.cornerRadiusPx = image->cornerRadius * d.pixelScale;
          }
        }
        // Taken after the last skip, so the numbers have no gaps.
        d.order = order++;
        fn(static_cast<const UiDrawable&>(d));
      }
    });
  }
}
}  // namespace

// Relies on TextAlignment listing three columns per row: MiddleRight is 5, so 5 % 3 = 2 gives
// Right and, in VerticalOf, 5 / 3 = 1 gives Middle.
HAlign HorizontalOf(TextAlignment a) {
  switch (static_cast<int>(a) % 3) {
    case 0: return HAlign::Left;
    case 1: return HAlign::Center;
    default: return HAlign::Right;
  }
}

VAlign VerticalOf(TextAlignment a) {
  switch (static_cast<int>(a) / 3) {
    case 0: return VAlign::Top;
    case 1: return VAlign::Middle;
    default: return VAlign::Bottom;
  }
}

void ForEachDrawable(World& world, const std::function<void(const UiDrawable&)>& fn) {
  VisitDrawables(world, [&](const UiDrawable& d) { fn(d); });
}

// The entries hold raw pointers to the graphic and its object, so use them only while those are
// alive.
void CollectDrawables(World& world, std::vector<UiDrawable>& out) {
  out.clear();
  VisitDrawables(world, [&](const UiDrawable& d) { out.push_back(d); });
}

}  // namespace engine::ui
