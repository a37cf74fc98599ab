// The layout pass, canvas ordering and node lookup by path.
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UiKinds.h"

namespace engine::ui {

// Collects a world's root canvases in draw order and places their trees from the top down, each
// node inside the rect just worked out for its parent. Layout always does the whole pass, while
// LayoutOncePerFrame guards it with a stamp of world and frame number. ScreenCenterOf lays out the
// node's own canvas again before it reads a position, so it does not depend on the frame's pass
// having run.
void RootCanvases(const World& world, std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : Canvas::EnabledCanvases())
    if (&c->GetWorld() == &world && !c->GameObject().IsTemplate() && !c->GameObject().IsDestroyPending() &&
        c->IsActiveAndEnabled() && c->IsRootCanvas())
      out.push_back(c);
  // An insertion sort: a handful of canvases, and unlike std::stable_sort it needs no buffer.
  const auto before = [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->Sequence() < b->Sequence();
  };
  for (size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    size_t j = i;
    // Only a canvas that sorts strictly before its neighbour moves past it. Sorting orders 5, 0, 5
    // become 0, 5, 5, and Sequence() decides between the two fives.
    for (; j > 0 && before(c, out[j - 1]); --j) out[j] = out[j - 1];
    out[j] = c;
  }
}

namespace {
// Top down, each node placed in its parent's rect (zero for a parent that is not a UI node).
void LayoutChildren(Transform& t, const UiRect& rect) {
  const auto& kids = t.Children();
  for (size_t i = 0; i < kids.size(); ++i) {
    SceneObject& o = kids[i]->Object();
    // This skips the whole subtree. Inactive objects are not skipped, so hidden panels are placed
    // too.
    if (o.IsDestroyPending()) continue;
    UiRect own;
    if (auto* rt = detail::FirstOfKind<RectTransform>(o, detail::kRectTransform)) {
      auto* f = detail::FirstOfKind<SafeAreaFitter>(o, detail::kSafeAreaFitter);
      // The fitter runs before the rect is synced and measured, so any change it makes to the node
      // already counts for the children in this pass.
      if (f && f->IsActiveAndEnabled()) f->Apply();
      rt->SyncIn(rect);
      own = rt->RectIn(rect);
    }
    LayoutChildren(*kids[i], own);
  }
}

std::vector<Canvas*>& Scratch() {
  static std::vector<Canvas*> v;
  return v;
}
}  // namespace

// UpdateRoot comes first because the children are placed in the rect read after it. Without a
// RectTransform the root is still updated, but the children are left alone.
void LayoutCanvas(Canvas& canvas) {
  canvas.UpdateRoot();
  RectTransform* rt = canvas.GetComponent<RectTransform>();
  if (!rt) return;
  LayoutChildren(canvas.GetTransform(), rt->Rect());
}

void Layout(World& world) {
  std::vector<Canvas*>& canvases = Scratch();
  RootCanvases(world, canvases);
  for (Canvas* c : canvases) LayoutCanvas(*c);
}

namespace {
struct FrameStamp {
  const World* world = nullptr;
  std::int64_t frame = -1;
};
FrameStamp g_stamp;
// A new world may reuse the address of the last one.
const bool kResetHook = (World::AddResetHook([] { g_stamp = FrameStamp{}; }), true);

class LayoutSystem final : public WorldSystem {
 public:
  void OnEventSystem(World& world) override { LayoutOncePerFrame(world); }
};
LayoutSystem g_layoutSystem;
}  // namespace

void LayoutOncePerFrame(World& world) {
  if (g_stamp.world == &world && g_stamp.frame == world.Frame()) return;
  // Stamped before the pass starts, so a nested call during the layout returns at once instead of
  // recursing. A direct Layout() call leaves the stamp alone and does not use up the frame's pass.
  g_stamp = FrameStamp{&world, world.Frame()};
  Layout(world);
}

void AttachLayoutSystem(World& world) { world.AddSystem(&g_layoutSystem); }

std::optional<glm::vec2> ScreenCenterOf(World& world, std::string_view rootName, std::string_view path) {
  if (rootName.empty()) {
    const size_t slash = path.find('/');
    // For "Setting/SettingBtn" the slash is at 7, giving root "Setting" and path "SettingBtn".
    // Without a slash the whole string is the root name and the empty path means the root itself.
    rootName = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  SceneObject* root = world.Find(rootName);
  if (!root) return std::nullopt;
  Transform* node = path.empty() ? &root->GetTransform() : root->GetTransform().Find(path);
  if (!node || !node->Object().ActiveInHierarchy()) return std::nullopt;
  RectTransform* rt = node->Object().GetComponent<RectTransform>();
  if (!rt) return std::nullopt;
  if (Canvas* c = rt->GetCanvas()) LayoutCanvas(*c);
  return rt->ScreenCenter();
}

ScriptPlayer::TapResolver MakeTapResolver(std::string rootName) {
  // The lambda owns its copy of the name because it is called long after this function has
  // returned.
  return [rootName = std::move(rootName)](std::string_view path) -> std::optional<glm::vec2> {
    World* w = World::Current();
    if (!w) return std::nullopt;
    return ScreenCenterOf(*w, rootName, path);
  };
}

}  // namespace engine::ui
