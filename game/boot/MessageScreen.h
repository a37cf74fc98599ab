// The screen a window shows when the game cannot be played (no playable level, a missing panel
// layout): the reason, in the UI font, until the player closes the window. A headless run prints
// the same reason and ends instead.
#pragma once
#include <string>

#include "engine/core/World.h"
#include "game/boot/FrameRenderer.h"

namespace engine {
class Text;
}

namespace game {

class MessageScreen {
 public:
  // Builds the screen in a world of its own, with a frame renderer for it: headless through
  // EGL, windowed on the current GL context. False (logged) when GL or the font cannot start,
  // since a screen without its text would say nothing.
  bool Init(bool headless, int width, int height, const std::string& fontPath, const std::string& message);
  ~MessageScreen();

  void Draw();  // one frame
  void Resize(int width, int height);

  // The message as drawn: broken into lines that fit the screen's width.
  const std::string& Shown() const { return shown_; }
  FrameRenderer& Frames() { return frames_; }

 private:
  void Fit();

  engine::World world_;
  FrameRenderer frames_;
  engine::Font font_;  // for measuring the lines
  engine::Text* text_ = nullptr;
  std::string message_, shown_;
};

}  // namespace game
