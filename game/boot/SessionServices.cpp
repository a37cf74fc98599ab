// Attaches the engine services to a session's world.
#include "game/boot/SessionServices.h"

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "game/boot/GameSession.h"
#include "game/framework/Extend.h"

namespace game {
namespace {
// The UI event system of the running session (one session at a time).
std::unique_ptr<engine::EventSystem>& SessionEventSystem() {
  static std::unique_ptr<engine::EventSystem> es;
  return es;
}
}  // namespace

void SessionServices::Attach(GameSession& session) {
  engine::World& world = session.World();
  // The render layer tells physics and the utilities what shape a mesh object has.
  engine::MeshCollider::meshPoints = engine::MeshPointsOf;
  Extend::meshBounds = [](const engine::SceneObject& obj, glm::vec3& size) {
    const auto* r = obj.GetComponent<engine::MeshRenderer>();
    if (!r) return false;
    size = r->LocalBounds().Size();
    return true;
  };
  engine::Camera::reducedMotion = session.Options().reducedMotion;
  // The event system first: it must see this frame's press before anything else reacts.
  SessionEventSystem() = std::make_unique<engine::EventSystem>(world);
  engine::Physics::Instance().Attach(world);
  world.AddSystem(&engine::Tweens::Instance());
  engine::AudioService::Instance().Init(session.Options().wantAudio);
}

void SessionServices::Detach(GameSession& session) {
  engine::World& world = session.World();
  world.RemoveSystem(&engine::Tweens::Instance());
  engine::Physics::Instance().Detach(world);
  SessionEventSystem().reset();
  engine::AudioService::Instance().Shutdown();
}

}  // namespace game
