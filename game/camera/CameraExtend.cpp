// The cached main camera.
#include "game/camera/CameraExtend.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/components/Camera.h"

namespace {
engine::Ref<engine::SceneObject> mainCamera;

// The comma expression registers the hook during static initialisation and yields true; the hook
// empties the cache on a world reset.
const bool kResetRegistered = (engine::World::AddResetHook([] { mainCamera = nullptr; }), true);
}  // namespace

engine::Transform* CameraExtend::MainCamera() {
  // A failed lookup is not remembered, so each call searches again until a camera exists.
  if (!mainCamera) {
    engine::Camera* cam = engine::Camera::Main();
    mainCamera = cam ? &cam->GameObject() : nullptr;
  }
  engine::SceneObject* o = mainCamera.Get();
  return o ? &o->GetTransform() : nullptr;
}
