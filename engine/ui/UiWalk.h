// Internal: the walk over a canvas tree in draw order shared by drawing and hit-testing. A node
// is visited before its children, children in sibling order, so later visits draw on top.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine::ui::detail {

struct WalkNode {
  Transform* transform = nullptr;
  RectTransform* rect = nullptr;  // may be null for plain objects inside a UI tree
  UiRect r;                       // the node's rect in its own space (zero without a rect)
  glm::mat4 toCanvas{1.0f};       // node space -> root canvas space (reference pixels)
  float alpha = 1.0f;             // product of the canvas-group alphas above and on the node
  bool raycastable = true;        // no canvas group above turns hits off
  bool interactable = true;       // no canvas group above turns interaction off
  std::uint16_t kinds = 0;        // UiKind roles of the node's components together
};

// Where one canvas puts the points of its nodes on the screen (fixed for one walk of it).
class CanvasScreenMapping {
 public:
  explicit CanvasScreenMapping(Canvas& canvas)
      : canvas_(&canvas),
        screen_(canvas.IsScreenSpace()),
        scale_(canvas.ScaleFactor()),
        half_(0.5f * glm::vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()))),
        rootWorld_(canvas.GetTransform().LocalToWorld()) {}

  bool ScreenSpace() const { return screen_; }
  float Scale() const { return scale_; }  // screen pixels per reference pixel (screen space)

  // The node's rect corners in screen pixels, in UiRect::Corners order.
  void Corners(const WalkNode& n, glm::vec2 out[4]) const {
    glm::vec4 local[4];
    n.r.Corners(local);
    for (int i = 0; i < 4; ++i)
      out[i] = screen_ ? glm::vec2(n.toCanvas * local[i]) * scale_ + half_  // Canvas::CanvasToScreen
                       : canvas_->WorldToScreen(glm::vec3(rootWorld_ * (n.toCanvas * local[i])));
  }

 private:
  Canvas* canvas_;
  bool screen_;
  float scale_;
  glm::vec2 half_;
  glm::mat4 rootWorld_;
};

// Fills rect, kinds and the canvas-group effects of `n` from its object's components.
inline void ReadComponents(const SceneObject& o, WalkNode& n) {
  const CanvasGroup* group = nullptr;
  for (const auto& c : o.Components()) {
    const std::uint16_t k = KindsOf(*c);
    n.kinds |= k;
    if ((k & kRectTransform) && !n.rect) n.rect = static_cast<RectTransform*>(c.get());
    if ((k & kCanvasGroup) && !group) group = static_cast<const CanvasGroup*>(c.get());
  }
  if (group && group->Enabled()) {
    n.alpha *= group->alpha;
    n.raycastable = n.raycastable && group->blocksRaycasts;
    n.interactable = n.interactable && group->interactable;
  }
}

template <class Fn>
void WalkChildren(const WalkNode& parent, Fn& fn);

template <class Fn>
void WalkNodeAndBelow(Transform& t, const WalkNode& parent, Fn& fn) {
  SceneObject& o = t.Object();
  if (!o.ActiveSelf() || o.IsDestroyPending()) return;
  WalkNode n;
  n.transform = &t;
  n.alpha = parent.alpha;
  n.raycastable = parent.raycastable;
  n.interactable = parent.interactable;
  ReadComponents(o, n);
  n.r = n.rect ? n.rect->RectIn(parent.r) : UiRect{};
  n.toCanvas = parent.toCanvas * t.LocalMatrix();
  fn(n);
  WalkChildren(n, fn);
}

template <class Fn>
void WalkChildren(const WalkNode& parent, Fn& fn) {
  // By index: a visit may add children (never remove them: destruction waits for the frame end).
  const auto& kids = parent.transform->Children();
  for (size_t i = 0; i < kids.size(); ++i) WalkNodeAndBelow(*kids[i], parent, fn);
}

// Visits the root canvas's object and everything active below it.
template <class Fn>
void WalkCanvas(Canvas& canvas, Fn&& fn) {
  WalkNode root;
  root.transform = &canvas.GetTransform();
  // Groups above the canvas (a canvas under a faded parent) count as well as its own.
  if (const Transform* p = root.transform->Parent()) {
    root.alpha = InheritedGroupAlpha(*p);
    root.raycastable = GroupsBlockRaycasts(*p);
    root.interactable = GroupsAllowInteraction(*p);
  }
  ReadComponents(canvas.GameObject(), root);
  root.r = root.rect ? root.rect->Rect() : UiRect{};
  fn(root);
  WalkChildren(root, fn);
}

}  // namespace engine::ui::detail
