// The rectangle of a UI node: anchors in the parent rect, a pivot, an anchored position and a
// size delta, all in reference pixels of its canvas. It rides on the object's Transform: the
// local position's x and y are the anchor reference point in the parent rect plus the anchored
// position, so code may move a node through either and both stay in step.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Canvas;

// An axis-aligned rectangle in a node's own space (reference pixels, origin at the pivot).
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  float Width() const { return size.x; }
  float Height() const { return size.y; }
  glm::vec2 Max() const { return min + size; }
  glm::vec2 Center() const { return min + 0.5f * size; }
  bool Contains(const glm::vec2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  // The corners as points (w = 1): lower left, upper left, upper right, lower right.
  void Corners(glm::vec4 out[4]) const {
    const glm::vec2 a = min, b = Max();
    out[0] = {a.x, a.y, 0.0f, 1.0f};
    out[1] = {a.x, b.y, 0.0f, 1.0f};
    out[2] = {b.x, b.y, 0.0f, 1.0f};
    out[3] = {b.x, a.y, 0.0f, 1.0f};
  }
};

class RectTransform : public Component {
 public:
  // Serialized layout. Anchors and pivot are fractions of the parent rect and of this rect.
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  // The pivot's offset from the anchor reference point. Write it through SetAnchoredPosition()
  // to move the transform at once; a direct write to the field is applied by the next layout.
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};

  // Size and placement in this node's own space: min = -pivot * size.
  // size = parent size * (anchorMax - anchorMin) + sizeDelta.
  UiRect Rect() const;
  // The rect this node would have in a parent rect of the given size (not for canvas roots).
  UiRect RectIn(const UiRect& parentRect) const {
    const glm::vec2 size = parentRect.size * (anchorMax - anchorMin) + sizeDelta;
    return UiRect{-pivot * size, size};
  }

  glm::vec2 AnchoredPosition();
  void SetAnchoredPosition(const glm::vec2& p);
  // Sets sizeDelta so the rect has this size whatever its anchors.
  void SetSize(const glm::vec2& size);
  void SetAnchors(const glm::vec2& min, const glm::vec2& max);

  // Corners lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(glm::vec3 out[4]);
  // The same corners on the screen: pixels, origin lower left.
  void GetScreenCorners(glm::vec2 out[4]);
  glm::vec2 ScreenCenter();
  // True when the screen point lies inside the rect as drawn (rotation and scale included).
  bool ContainsScreenPoint(const glm::vec2& px);

  // The point of the parent rect that anchoredPosition is measured from, in the parent's space.
  glm::vec2 AnchorReference() const;
  // The parent rect (size zero when the parent is not a UI node).
  UiRect ParentRect() const;
  RectTransform* ParentRectTransform() const;
  // The canvas this node belongs to (the nearest root canvas above it, itself included).
  Canvas* GetCanvas() const;

  // Brings the transform's local x/y and anchoredPosition into agreement: a transform moved
  // directly since the last sync defines the anchored position; otherwise the transform follows
  // the anchored position in the parent rect as it is now (after a resize, for instance).
  void Sync();
  // Sync() for a node known not to be a canvas root, in a parent rect already computed (the
  // layout pass walks trees top down and hands each node its parent's rect).
  void SyncIn(const UiRect& parentRect);
  // Syncs this node and each UI node above it, top first.
  void SyncChain();

 protected:
  void OnCreate() override;

 private:
  // What the last sync saw, to tell which side moved since.
  glm::vec2 syncedLocal_{0.0f};
  glm::vec2 syncedRef_{0.0f};
  glm::vec2 syncedAnchored_{0.0f};
  bool synced_ = false;
};

// True when `p` lies inside the convex quad `q` (either winding); false for a degenerate quad.
bool PointInQuad(const glm::vec2 q[4], const glm::vec2& p);

}  // namespace engine
