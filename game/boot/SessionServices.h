// The engine services a game session attaches to its world (physics, tweens, UI events, sound,
// rendering), in one place so the session and the tools agree on the set.
#pragma once
#include <memory>

namespace engine {
class Font;
}

namespace game {
class GameSession;

class FrameRenderer;

struct SessionServices {
  static void Attach(GameSession& session);
  // The end of Attach, once the session has loaded its files: a headless renderer is made on a
  // worker thread meanwhile, and from here on it draws (or, when it could not start, is gone).
  // It draws with the UI font the file check loaded, when given.
  static void FinishAttach(GameSession& session, std::unique_ptr<engine::Font> checkedFont = nullptr);
  static void Detach(GameSession& session);
  // Writes the --screenshot of the last frame, once. True when none was asked for or it was written.
  static bool WriteFinalScreenshot(GameSession& session);
  // The session's renderer, or nullptr when frames are not drawn (headless without shots).
  static FrameRenderer* Frames();
};
}  // namespace game
