// A trigger zone that switches the game to its target state (a level is won by one whose target
// is Complete). It reacts to every touch and is never consumed.
#pragma once
#include "game/core/GameState.h"
#include "game/obstacles/ColliderBase.h"

class SwtichState : public ColliderBase {
 public:
  GameState target = GameState::None;

 protected:
  void Function() override;
  bool MakesCrackAndFire() const override { return false; }
};

// "Ready", "Complete", ...; the number for a value without a name.
std::string GameStateName(GameState s);
