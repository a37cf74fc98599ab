// A lava object: gives the lava its power (takes it, when negative) and shrinks away like a stone.
#pragma once
#include "engine/core/Object.h"
#include "game/obstacles/ColliderBase.h"

class LavaObject : public ColliderBase {
 public:
  float power = 0.0f;

 protected:
  void Function() override;
  bool ShrinksOnTouch() const override { return true; }
  FailCause LossCause() const override { return FailCause::ColdPool; }
};
