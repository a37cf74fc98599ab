// A trap: every touch applies two intervals' worth of the lava's power change at once and sets
// the head back a tenth of its heading from the contact point. It stays in place, collider on.
#pragma once
#include "game/obstacles/ColliderBase.h"

class Lava;

class TrapObject : public ColliderBase {
 public:
  Lava* lava() const;

 protected:
  void Function() override;
  bool MakesCrackAndFire() const override { return false; }
  FailCause LossCause() const override { return FailCause::Spikes; }
};
