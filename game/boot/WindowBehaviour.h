// What a desktop window (or a browser tab) adds to the game: losing focus while playing pauses
// with a "TAP TO RESUME" hint and silences the sound until focus is back; Escape closes the
// settings, or quits from Ready. (The music follows the settings through the session's
// SoundDirector.)
#pragma once
#include "engine/core/Component.h"

namespace game {

class WindowBehaviour : public engine::Component {
 public:
  // The window's focus (or the tab's visibility) changed.
  void OnFocusChanged(bool focused);
  // Escape (or the browser's back gesture) was pressed.
  void OnEscape();
  bool PausedByFocus() const { return pausedByFocus_; }

  static constexpr const char* kResumeHint = "TAP TO RESUME";

 protected:
  void OnFrame() override;

 private:
  void Resume();
  bool pausedByFocus_ = false;
  bool focused_ = true;
};

}  // namespace game
