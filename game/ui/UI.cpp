// The UI root and its parts, cleared when a world ends so each test world starts clean.
#include "game/ui/UI.h"

#include "engine/core/World.h"

namespace ORVEX::UIFramework {

namespace {
// Shared references hold the UI root and what was found on it. Initialize fills the first three
// from the root, while the camera waits until UICamera first needs it. The accessors return
// whatever the references resolve to at that moment, so callers must expect null before Initialize
// and after a reset.
engine::Ref<engine::SceneObject> g_root;
engine::Ref<engine::Canvas> g_canvas;
engine::Ref<engine::RectTransform> g_rect;
engine::Ref<engine::Camera> g_uiCamera;

// The comma expression registers the hook while statics are initialised, and the constant only
// exists to make that happen.
const bool kResetRegistered = (engine::World::AddResetHook([] {
                                 g_root = nullptr;
                                 g_canvas = nullptr;
                                 g_rect = nullptr;
                                 g_uiCamera = nullptr;
                               }),
                               true);
}  // namespace

void UI::Initialize(engine::SceneObject* root) {
  g_root = root;
  g_canvas = root ? root->GetComponent<engine::Canvas>() : nullptr;
  g_rect = root ? root->GetComponent<engine::RectTransform>() : nullptr;
  // Dropping the cached camera makes UICamera search below the new root instead of returning the
  // old root's camera.
  g_uiCamera = nullptr;
}

engine::SceneObject* UI::Root() { return g_root.Get(); }
engine::Canvas* UI::Canvas() { return g_canvas.Get(); }
engine::RectTransform* UI::Rect() { return g_rect.Get(); }

engine::Camera* UI::UICamera() {
  if (!g_uiCamera) {
    engine::SceneObject* root = g_root.Get();
    engine::Transform* child = root ? root->GetTransform().Find("UICamera") : nullptr;
    g_uiCamera = child ? child->Object().GetComponent<engine::Camera>() : nullptr;
  }
  return g_uiCamera.Get();
}

}  // namespace ORVEX::UIFramework
