// Attaches the engine services to a session's world.
#include "game/boot/SessionServices.h"

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "game/boot/GameSession.h"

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
