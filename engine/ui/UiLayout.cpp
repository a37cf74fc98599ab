// The layout pass, canvas ordering and node lookup by path.
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"

namespace engine::ui {

void RootCanvases(const World& world, std::vector<Canvas*>& out) {
  out.clear();
  world.FindComponents<Canvas>(out);
  out.erase(std::remove_if(out.begin(), out.end(),
                           [](Canvas* c) { return !c->Enabled() || !c->IsRootCanvas(); }),
            out.end());
  // Objects are kept in creation order, so a stable sort keeps ties in that order.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

namespace {
void LayoutTree(Transform& t) {
  SceneObject& o = t.Object();
  if (o.IsDestroyPending()) return;
  if (RectTransform* rt = o.GetComponent<RectTransform>()) {
    if (SafeAreaFitter* f = o.GetComponent<SafeAreaFitter>(); f && f->IsActiveAndEnabled()) f->Apply();
    rt->Sync();
  }
  const auto& kids = t.Children();
  for (size_t i = 0; i < kids.size(); ++i) LayoutTree(*kids[i]);
}

std::vector<Canvas*>& Scratch() {
  static std::vector<Canvas*> v;
  return v;
}
}  // namespace

void LayoutCanvas(Canvas& canvas) {
  canvas.UpdateRoot();
  LayoutTree(canvas.GetTransform());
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
  g_stamp = FrameStamp{&world, world.Frame()};
  Layout(world);
}

void AttachLayoutSystem(World& world) { world.AddSystem(&g_layoutSystem); }

std::optional<glm::vec2> ScreenCenterOf(World& world, std::string_view rootName, std::string_view path) {
  if (rootName.empty()) {
    const size_t slash = path.find('/');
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

}  // namespace engine::ui
