// A hand image that follows the pointer, for screen recordings.
#pragma once
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/MonoSingleton.h"

namespace ORVEX::Manager {

class MouseManager : public MonoSingleton<MouseManager> {
 public:
  bool enable = false;                     // the hand is shown and follows the pointer
  engine::Ref<engine::RectTransform> hand;  // the hand image's rectangle (under the UI root)

  // Puts the hand at the pointer while the pointer is on the screen (edges included).
  void HandFollow();

 protected:
  void OnStart() override;
  void OnFrame() override;
};

}  // namespace ORVEX::Manager
