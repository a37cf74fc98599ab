// Internal: the walk over a canvas tree in draw order shared by drawing and hit-testing. A node
// is visited before its children, children in sibling order, so later visits draw on top.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui::detail {

struct WalkNode {
  Transform* transform = nullptr;
  RectTransform* rect = nullptr;  // may be null for plain objects inside a UI tree
  UiRect r;                       // the node's rect in its own space (zero without a rect)
  glm::mat4 toCanvas{1.0f};       // node space -> root canvas space (reference pixels)
  float alpha = 1.0f;             // product of the canvas-group alphas above and on the node
  bool raycastable = true;        // no canvas group above turns hits off
  bool interactable = true;       // no canvas group above turns interaction off
};

template <class Fn>
void WalkChildren(const WalkNode& parent, Fn& fn);

template <class Fn>
void WalkNodeAndBelow(Transform& t, const WalkNode& parent, Fn& fn) {
  SceneObject& o = t.Object();
  if (!o.ActiveSelf() || o.IsDestroyPending()) return;
  WalkNode n;
  n.transform = &t;
  n.rect = o.GetComponent<RectTransform>();
  n.r = n.rect ? n.rect->RectIn(parent.r) : UiRect{};
  n.toCanvas = parent.toCanvas * t.LocalMatrix();
  n.alpha = parent.alpha;
  n.raycastable = parent.raycastable;
  n.interactable = parent.interactable;
  if (const CanvasGroup* g = o.GetComponent<CanvasGroup>(); g && g->Enabled()) {
    n.alpha *= g->alpha;
    n.raycastable = n.raycastable && g->blocksRaycasts;
    n.interactable = n.interactable && g->interactable;
  }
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
  root.rect = canvas.GetComponent<RectTransform>();
  root.r = root.rect ? root.rect->Rect() : UiRect{};
  root.alpha = InheritedGroupAlpha(*root.transform);
  root.raycastable = GroupsBlockRaycasts(*root.transform);
  root.interactable = GroupsAllowInteraction(*root.transform);
  fn(root);
  WalkChildren(root, fn);
}

}  // namespace engine::ui::detail
