// The game's flow sounds: the start of play (from the state machine) and every button press
// (window, browser and headless alike). The overview plays its own explosion, and obstacles,
// cracks and coins play their own sounds where they react; the music follows the settings
// panel's switch through the sound service. Without a sound device all of it is silent.
#pragma once
#include "engine/core/Component.h"

namespace game {

class SoundDirector : public engine::Component {
 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void OnPlaying();
};

}  // namespace game
