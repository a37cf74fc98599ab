// Canvas scaling, root placement and the reference-pixel / world / screen mapping; canvas groups.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {
// Sizes and places root canvases and converts points between reference pixels, world space and the
// screen. Screen-space canvases convert with a scale and a centre offset alone, while world-space
// ones go through a camera when there is one. UpdateRoot sets the root's transform and rect, and
// the world conversions call it first so that they work on the current camera and screen size.
// Enabled canvases sit in a shared registry that the lifecycle hooks maintain. The group functions
// at the end walk from a node up through its ancestors.
[[maybe_unused]] const bool kTypesLinked = ui::detail::LinkTypes();

glm::vec2 ScreenSize() { return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }

// A function-local static is built on first use, so it exists however early a canvas registers.
// Entries are in order of enabling, not of sortingOrder.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> v;
  return v;
}
std::uint64_t g_nextSequence = 1;

// Does nothing when the canvas is absent, so disable, destroy and the destructor can all call it.
void Unregister(Canvas* c) {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), c), r.end());
}
}  // namespace

Canvas::Canvas() : sequence_(g_nextSequence++) {}
Canvas::~Canvas() { Unregister(this); }

const std::vector<Canvas*>& Canvas::EnabledCanvases() { return Registry(); }

float Canvas::ComputeScaleFactor(const glm::vec2& screen, const glm::vec2& reference, float match) {
  // Written as negated comparisons so that NaN also gives 1. Past this point both logarithms are
  // finite for finite sizes and the result is above zero, so callers can divide by it.
  if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
  const float m = std::clamp(match, 0.0f, 1.0f);
  const float logW = std::log(screen.x / reference.x);
  const float logH = std::log(screen.y / reference.y);
  // On a 1080x2400 screen with a 1080x1920 reference and match 0.5, the ratios are 1 and 1.25, and
  // the result is their geometric mean, about 1.118.
  return std::exp(logW + (logH - logW) * m);
}

float Canvas::ScaleFactor() const {
  // The root's settings decide, so nested canvases share one scale whatever their own fields say.
  const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
  if (!root->IsScreenSpace()) return 1.0f;
  return ComputeScaleFactor(ScreenSize(), root->referenceResolution, root->matchWidthOrHeight);
}

glm::vec2 Canvas::RootSize() const {
  if (IsScreenSpace()) return ScreenSize() / ScaleFactor();
  const RectTransform* rt = GetComponent<RectTransform>();
  // Same rule as any anchored rect: the anchors' share of the parent's size plus sizeDelta.
  return rt ? rt->ParentRect().size * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta : glm::vec2(0.0f);
}

bool Canvas::IsRootCanvas() const {
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (const Canvas* c = t->Object().GetComponent<Canvas>(); c && c->Enabled()) return false;
  return true;
}

// Keeps climbing past the first match, so the topmost enabled canvas wins; disabled ones in
// between are ignored.
Canvas* Canvas::RootCanvas() {
  Canvas* found = this;
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (Canvas* c = t->Object().GetComponent<Canvas>(); c && c->Enabled()) found = c;
  return found;
}

Camera* Canvas::MappingCamera() const {
  switch (renderMode) {
    case CanvasRenderMode::ScreenSpaceOverlay: return nullptr;
    // Without a camera this is null, and UpdateRoot then places the canvas as it does an overlay.
    case CanvasRenderMode::ScreenSpaceCamera: return worldCamera.Get();
    case CanvasRenderMode::WorldSpace: return worldCamera ? worldCamera.Get() : Camera::Main();
  }
  return nullptr;
}

void Canvas::OnCreate() {
  // UpdateRoot writes its size into the RectTransform and skips that when there is none, so it has
  // to be added first.
  if (!GetComponent<RectTransform>()) GameObject().AddComponent<RectTransform>();
  UpdateRoot();
}

void Canvas::OnEnable() {
  // The search keeps a canvas from being listed twice.
  if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
  UpdateRoot();
  ui::AttachLayoutSystem(GetWorld());
}

void Canvas::OnDisable() { Unregister(this); }
void Canvas::OnDestroy() { Unregister(this); }

void Canvas::UpdateRoot() {
  // Nested canvases keep the place their layout gives them, and world-space ones keep their own
  // transform.
  if (!IsScreenSpace() || !IsRootCanvas()) return;
  Transform& t = GetTransform();
  glm::vec3 pos(0.0f, 0.0f, planeDistance);
  glm::quat rot(1.0f, 0.0f, 0.0f, 0.0f);
  Camera* mapping = MappingCamera();
  if (mapping && &mapping->GetTransform() != &t && mapping->GetTransform().IsChildOf(t)) {
    // A camera inside its own canvas (a UI root that carries its camera with it) would chase the
    // canvas it places for ever; here the canvas stays and the camera is put planeDistance
    // behind it, facing it, at unit world scale.
    ApplyRootScale(t);
    // The scale is applied before this because the camera hangs below the canvas: rescaling the
    // canvas afterwards would move it.
    Transform& ct = mapping->GetTransform();
    ct.SetRotation(t.Rotation());
    ct.SetPosition(t.Position() - t.Rotation() * glm::vec3(0.0f, 0.0f, planeDistance));
    if (const Transform* p = ct.Parent()) {
      const glm::vec3 ps = p->LossyScale();
      const auto inv = [](float a) { return a != 0 ? 1.0f / a : 1.0f; };
      // Cancels the scale inherited from above. Directly below a root at 0.01, the camera gets
      // local scale 100, for 1 in the world.
      ct.SetLocalScale({inv(ps.x), inv(ps.y), inv(ps.z)});
    }
    ApplyRootRect();
    return;
  }
  if (Camera* cam = mapping) {
    const Transform& ct = cam->GetTransform();
    rot = ct.Rotation();
    pos = ct.Position() + rot * glm::vec3(0.0f, 0.0f, planeDistance);
  }
  t.SetPosition(pos);
  t.SetRotation(rot);
  ApplyRootScale(t);
  ApplyRootRect();
}

void Canvas::ApplyRootScale(Transform& t) {
  if (t.Parent()) {
    const glm::vec3 ps = t.Parent()->LossyScale();
    const auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    // Dividing by the parent's scale keeps the world scale at kWorldScale: under a parent scaled
    // by 2, the local scale is 0.005. A zero axis is left undivided.
    t.SetLocalScale({div(kWorldScale, ps.x), div(kWorldScale, ps.y), div(kWorldScale, ps.z)});
  } else {
    t.SetLocalScale(glm::vec3(kWorldScale));
  }
}

void Canvas::ApplyRootRect() {
  if (RectTransform* rt = GetComponent<RectTransform>()) {
    // Kept in the fields too, so code reading them sees the rect the canvas uses.
    rt->anchorMin = rt->anchorMax = glm::vec2(0.5f);
    rt->pivot = glm::vec2(0.5f);
    // With both anchors at the same point the parent's size adds nothing, so sizeDelta is the
    // whole size.
    rt->sizeDelta = RootSize();
  }
}

glm::vec2 Canvas::CanvasToScreen(const glm::vec2& q) const {
  // Canvas origin is the screen centre, pixel origin a corner: (0, 0) on a 1080x2400 screen gives
  // (540, 1200).
  if (IsScreenSpace()) return q * ScaleFactor() + 0.5f * ScreenSize();
  // World space: through the root's transform and the camera.
  const glm::vec3 w = GetTransform().TransformPoint(glm::vec3(q, 0.0f));
  return const_cast<Canvas*>(this)->WorldToScreen(w);
}

glm::vec2 Canvas::ScreenToCanvas(const glm::vec2& px) const {
  if (IsScreenSpace()) return (px - 0.5f * ScreenSize()) / ScaleFactor();
  const glm::vec3 w = const_cast<Canvas*>(this)->ScreenToWorld(px);
  return glm::vec2(GetTransform().InverseTransformPoint(w));
}

glm::vec2 Canvas::WorldToScreen(const glm::vec3& world) {
  if (IsScreenSpace()) {
    UpdateRoot();
    return CanvasToScreen(glm::vec2(GetTransform().InverseTransformPoint(world)));
  }
  if (Camera* cam = MappingCamera()) return glm::vec2(cam->WorldToScreenPoint(world));
  // No camera to look through: the canvas plane seen straight on, one pixel per unit.
  return glm::vec2(GetTransform().InverseTransformPoint(world)) + 0.5f * ScreenSize();
}

glm::vec3 Canvas::ScreenToWorld(const glm::vec2& px) {
  const Transform& t = GetTransform();
  if (IsScreenSpace()) {
    UpdateRoot();
    return t.TransformPoint(glm::vec3(ScreenToCanvas(px), 0.0f));
  }
  if (Camera* cam = MappingCamera()) {
    const CameraRay ray = cam->ScreenPointToRay(px);
    const glm::vec3 n = t.Forward();
    const float denom = glm::dot(ray.direction, n);
    if (std::abs(denom) > 1e-6f) {
      // Distance along the ray to the canvas plane: from the origin looking along +z at a facing
      // canvas at z = 5, this is 5 / 1. A ray nearly parallel to the plane has no usable distance
      // and takes the straight-on mapping below.
      const float d = glm::dot(t.Position() - ray.origin, n) / denom;
      return ray.GetPoint(d);
    }
  }
  return t.TransformPoint(glm::vec3(px - 0.5f * ScreenSize(), 0.0f));
}

glm::mat4 Canvas::NodeToCanvas(const Transform& node) const {
  glm::mat4 m(1.0f);
  const Transform& root = GetTransform();
  // Parents multiply on the left, so a point passes through the node's own matrix first. The
  // root's matrix is left out, which keeps the result in reference pixels; the root itself gives
  // identity.
  for (const Transform* t = &node; t && t != &root; t = t->Parent()) m = t->LocalMatrix() * m;
  return m;
}

// Two nested groups at 0.5 give 0.25, and no groups give 1. The product is not clamped.
float InheritedGroupAlpha(const Transform& node) {
  float a = 1.0f;
  for (const Transform* t = &node; t; t = t->Parent())
    if (const CanvasGroup* g = t->Object().GetComponent<CanvasGroup>(); g && g->Enabled()) a *= g->alpha;
  return a;
}

// One enabled group that says no is enough; a group nearer the node cannot turn interaction back
// on. Alpha plays no part, so a faded-out group still allows presses.
bool GroupsAllowInteraction(const Transform& node) {
  for (const Transform* t = &node; t; t = t->Parent())
    if (const CanvasGroup* g = t->Object().GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable)
      return false;
  return true;
}

bool GroupsBlockRaycasts(const Transform& node) {
  for (const Transform* t = &node; t; t = t->Parent())
    if (const CanvasGroup* g = t->Object().GetComponent<CanvasGroup>(); g && g->Enabled() && !g->blocksRaycasts)
      return false;
  return true;
}

}  // namespace engine
