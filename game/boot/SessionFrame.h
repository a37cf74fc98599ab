// The game's whole frame: the engine's steps with the session's own around them, as one ordered
// list that World::Tick runs (docs/architecture.md draws it).
#pragma once
#include "engine/core/World.h"

namespace game {

class GameSession;

engine::FrameList SessionFrame(GameSession& session);

}  // namespace game
