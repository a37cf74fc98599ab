// RectTransform: rect sizes from anchors, the anchored position kept in step with the transform,
// and corners in the world and on the screen.
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {
[[maybe_unused]] const bool kTypesLinked = ui::detail::LinkTypes();

// A root screen-space canvas on this object sizes the rect from the screen.
Canvas* RootCanvasOn(const SceneObject& o) {
  Canvas* c = o.GetComponent<Canvas>();
  return c && c->Enabled() && c->IsRootCanvas() ? c : nullptr;
}

float Cross(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }
}  // namespace

RectTransform* RectTransform::ParentRectTransform() const {
  const Transform* p = GetTransform().Parent();
  return p ? p->Object().GetComponent<RectTransform>() : nullptr;
}

UiRect RectTransform::ParentRect() const {
  const RectTransform* p = ParentRectTransform();
  return p ? p->Rect() : UiRect{};
}

UiRect RectTransform::Rect() const {
  // The root of a screen-space canvas covers the screen, centred on its origin.
  if (Canvas* c = RootCanvasOn(GameObject()); c && c->IsScreenSpace()) {
    const glm::vec2 size = c->RootSize();
    return UiRect{-0.5f * size, size};
  }
  return RectIn(ParentRect());
}

glm::vec2 RectTransform::AnchorReference() const {
  const UiRect parent = ParentRect();
  return parent.min + parent.size * (anchorMin + (anchorMax - anchorMin) * pivot);
}

Canvas* RectTransform::GetCanvas() const {
  Canvas* found = nullptr;
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (Canvas* c = t->Object().GetComponent<Canvas>(); c && c->Enabled()) found = c;
  return found;
}

void RectTransform::OnCreate() { Sync(); }

void RectTransform::Sync() {
  Transform& t = GetTransform();
  if (Canvas* c = RootCanvasOn(GameObject())) {
    // A root canvas places itself; its anchored position means nothing.
    c->UpdateRoot();
    synced_ = true;
    syncedLocal_ = glm::vec2(t.LocalPosition());
    return;
  }
  SyncIn(ParentRect());
}

void RectTransform::SyncIn(const UiRect& parent) {
  Transform& t = GetTransform();
  const glm::vec2 ref = parent.min + parent.size * (anchorMin + (anchorMax - anchorMin) * pivot);
  const glm::vec3 local = t.LocalPosition();
  const glm::vec2 cur(local.x, local.y);
  if (synced_ && cur != syncedLocal_) {
    // Moved through the transform (a tween of the local position, SetPosition, re-parenting):
    // the transform is right and the anchored position follows it.
    anchoredPosition = cur - ref;
  } else if (!synced_ || ref != syncedRef_ || anchoredPosition != syncedAnchored_) {
    // The layout data wins when the node comes to life, when the parent rect changed and when
    // the anchored position was written directly.
    const glm::vec2 p = ref + anchoredPosition;
    t.SetLocalPosition(glm::vec3(p, local.z));
  }
  synced_ = true;
  syncedRef_ = ref;
  syncedAnchored_ = anchoredPosition;
  syncedLocal_ = glm::vec2(t.LocalPosition());
}

void RectTransform::SyncChain() {
  // Top first, so each node is placed in an up-to-date parent.
  RectTransform* chain[32];
  int n = 0;
  for (RectTransform* r = this; r && n < 32; r = r->ParentRectTransform()) chain[n++] = r;
  for (int i = n - 1; i >= 0; --i) chain[i]->Sync();
}

glm::vec2 RectTransform::AnchoredPosition() {
  Sync();
  return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(const glm::vec2& p) {
  anchoredPosition = p;
  Transform& t = GetTransform();
  const glm::vec2 ref = AnchorReference();
  const float z = t.LocalPosition().z;
  t.SetLocalPosition(glm::vec3(ref + p, z));
  synced_ = true;
  syncedRef_ = ref;
  syncedAnchored_ = p;
  syncedLocal_ = glm::vec2(t.LocalPosition());
}

void RectTransform::SetSize(const glm::vec2& size) {
  sizeDelta = size - ParentRect().size * (anchorMax - anchorMin);
}

void RectTransform::SetAnchors(const glm::vec2& min, const glm::vec2& max) {
  anchorMin = min;
  anchorMax = max;
}

void RectTransform::GetWorldCorners(glm::vec3 out[4]) {
  SyncChain();
  glm::vec4 local[4];
  Rect().Corners(local);
  const glm::mat4 m = GetTransform().LocalToWorld();
  for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * local[i]);
}

void RectTransform::GetScreenCorners(glm::vec2 out[4]) {
  SyncChain();
  glm::vec4 local[4];
  Rect().Corners(local);
  Canvas* canvas = GetCanvas();
  if (canvas && canvas->IsScreenSpace()) {
    canvas->UpdateRoot();
    const glm::mat4 m = canvas->NodeToCanvas(GetTransform());
    for (int i = 0; i < 4; ++i) out[i] = canvas->CanvasToScreen(glm::vec2(m * local[i]));
    return;
  }
  const glm::mat4 m = GetTransform().LocalToWorld();
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 w(m * local[i]);
    out[i] = canvas ? canvas->WorldToScreen(w) : glm::vec2(w);
  }
}

glm::vec2 RectTransform::ScreenCenter() {
  glm::vec2 c[4];
  GetScreenCorners(c);
  return 0.25f * (c[0] + c[1] + c[2] + c[3]);
}

bool PointInQuad(const glm::vec2 q[4], const glm::vec2& p) {
  // Inside when the point is on the same side of all four edges (either winding: a mirrored
  // rect winds the other way).
  bool pos = false, neg = false;
  for (int i = 0; i < 4; ++i) {
    const float c = Cross(q[(i + 1) % 4] - q[i], p - q[i]);
    if (c > 0) pos = true;
    if (c < 0) neg = true;
  }
  const float area = Cross(q[2] - q[0], q[3] - q[1]);
  return !(pos && neg) && std::abs(area) > 1e-6f;
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& px) {
  glm::vec2 c[4];
  GetScreenCorners(c);
  return PointInQuad(c, px);
}

}  // namespace engine
