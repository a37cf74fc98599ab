// Fades a piece of the UI in while a condition of the game holds and out when it stops: the
// pause shade while the game is paused, the settings' close mark while they are open and their
// gear while they are closed, the power and progress bars while neither the reward nor the open
// settings need their place. It drives a canvas group
// on its own node (added when missing), so everything below fades together and, unless
// `takesPresses`, takes no presses.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class CanvasGroup;
}

class UiFade : public engine::Component {
 public:
  // "paused", "settingsOpen", "settingsClosed", "notComplete" or "hud" (neither the reward nor
  // the open settings).
  std::string when = "paused";
  float seconds = 0.2f;  // a full fade, in real time
  // Whether presses reach the controls below while it shows (a toggle's label is part of its
  // toggle); off, the faded piece takes no presses.
  bool takesPresses = false;

  // Whether the condition named by `when` holds now (false for an unknown name).
  static bool Holds(const std::string& when);
  float Alpha() const;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  engine::Ref<engine::CanvasGroup> group_;
};
