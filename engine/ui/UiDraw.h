// What the UI shows this frame, for the renderer: every visible graphic of every active canvas in
// draw order (canvas sorting order, then hierarchy order: parents before children, earlier
// siblings before later ones), with its quad on the screen, colour and shape or text.
#pragma once
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/backend/RenderList.h"
#include "engine/ui/Graphic.h"

namespace engine {
class World;
class SceneObject;
}  // namespace engine

namespace engine::ui {

enum class UiDrawableKind { Image, Text };

struct UiDrawable {
  UiDrawableKind kind = UiDrawableKind::Image;
  const Graphic* graphic = nullptr;
  const SceneObject* object = nullptr;
  // The rect on the screen in pixels (origin lower left): lower-left, upper-left, upper-right,
  // lower-right of the rect as laid out, so a rotated or mirrored rect keeps its corner roles.
  glm::vec2 corners[4];
  // The same quad as centre, size and counter-clockwise rotation.
  glm::vec2 center{0.0f};
  glm::vec2 size{0.0f};
  float rotationDeg = 0.0f;
  // Screen pixels per reference pixel of this graphic (canvas scale times the node's scale).
  float pixelScale = 1.0f;
  // Colour times tint, alpha times every enclosing canvas group's alpha.
  glm::vec4 color{1.0f};

  // Images.
  ImageShape shape = ImageShape::Rect;
  float cornerRadiusPx = 0.0f;

  // Texts: the string, its font path, line height in pixels and alignment in the quad.
  std::string_view text;
  std::string_view font;
  float pixelSize = 0.0f;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  HAlign halign = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool bold = false;
  // Per-letter effects (see Text::LetterOffsets): offsets in the text's reference pixels, so
  // screen offsets are letterOffsets[i] * pixelScale (turned by rotationDeg).
  std::span<const glm::vec2> letterOffsets;
  std::span<const float> letterAlpha;

  int sortingOrder = 0;  // of the canvas
  int order = 0;         // position in this frame's sequence, from 0
};

HAlign HorizontalOf(TextAlignment a);
VAlign VerticalOf(TextAlignment a);

// Runs the layout pass, then calls `fn` for each visible graphic in draw order. Invisible means
// inactive, disabled, alpha 0 or of zero size. Allocates nothing once warmed up. The views in a
// drawable are valid until the graphic changes.
void ForEachDrawable(World& world, const std::function<void(const UiDrawable&)>& fn);
// The same into a reused vector (cleared first).
void CollectDrawables(World& world, std::vector<UiDrawable>& out);
// Appends the drawables as UI quads and texts (with letter effects) to `list`, orders from
// `baseOrder` up. Shapes the list has no look for (Hand, Custom) are left to game code.
void AppendToRenderList(World& world, RenderList& list, int baseOrder = 0);

}  // namespace engine::ui
