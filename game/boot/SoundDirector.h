// The game's sounds in one place: the start of play, the won level's eruption and every button
// press from the state machine and the UI, and the music following the settings panel's switch
// every frame (window, browser and headless alike). Obstacles, cracks and coins play their own
// sounds where they react. Without a sound device all of it is silent.
#pragma once
#include "engine/core/Component.h"

namespace game {

class SoundDirector : public engine::Component {
 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void OnPlaying();
};

}  // namespace game
