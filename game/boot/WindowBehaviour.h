// What a desktop window (or a browser tab) adds to the game: losing focus while playing, or
// before a run that begins out of focus, pauses with a "TAP TO RESUME" hint and silences the
// sound until focus is back; Escape (read from the input queue, where each platform puts its
// keys) closes the settings, or quits from Ready where the platform can quit. (The music follows
// the settings through the session's SoundDirector.)
#pragma once
#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace game {

class WindowBehaviour : public engine::Component {
 public:
  // The behaviour on its own persistent "[Window]" object, as the desktop app and the page add it.
  static WindowBehaviour& AddTo(engine::World& world);

  // The window's focus (or the tab's visibility) changed.
  void OnFocusChanged(bool focused);
  bool PausedByFocus() const { return pausedByFocus_; }
  // Escape in Ready quits the game; a browser page cannot quit and leaves it off.
  bool escapeQuits = true;

  static constexpr const char* kResumeHint = "TAP TO RESUME";

 protected:
  void OnFrame() override;

 private:
  void OnEscape();
  void Resume();
  void PauseIfPlaying();  // the focus pause, with its hint
  bool pausedByFocus_ = false;
  bool focused_ = true;
};

}  // namespace game
