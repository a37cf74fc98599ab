// The engine services a game session attaches to its world (physics, tweens, UI events, sound,
// rendering), in one place so the session and the tools agree on the set.
#pragma once

namespace game {
class GameSession;

struct SessionServices {
  static void Attach(GameSession& session);
  static void Detach(GameSession& session);
};
}  // namespace game
