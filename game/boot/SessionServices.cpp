// Attaches the engine services to a session's world.
#include "game/boot/SessionServices.h"

#include "engine/audio/Audio.h"
#include "engine/services/Haptics.h"
#include "game/boot/GameSession.h"

namespace game {

void SessionServices::Attach(GameSession& session) {
  engine::AudioService::Instance().Init(session.Options().wantAudio);
}

void SessionServices::Detach(GameSession& session) { engine::AudioService::Instance().Shutdown(); }

}  // namespace game
