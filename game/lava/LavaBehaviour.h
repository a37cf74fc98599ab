// The lava's power and height counter: every `interval` seconds the power changes by `downValue`
// and the counter by `upValue` (shown as "<height>m" on the label); power at or below zero fails
// the level.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/core/IUpdate.h"

class TipUI;

class LavaBehaviour : public engine::Component, public IUpdate {
 public:
  static constexpr int kStartHeight = -1000;

  float power = 0.0f;      // power at the start of a run
  float curPower = 0.0f;   // the current power
  float downValue = 0.0f;  // added to the power at each interval step (negative to drain)
  float interval = 1.0f;   // seconds between interval steps
  engine::Ref<TipUI> tip;  // the height label
  int curHeight = 0;
  int upValue = 0;         // added to the height at each interval step

  // A new run: full power, the timer from now, and the label shown with the starting height (not
  // the last run's, which would otherwise show through the camera's flight).
  void Initialize();
  // No bound either way: a trap may drive the power below zero.
  void AddPower(float value) { curPower += value; }
  void GameUpdate() override;

  float LastUpdateTime() const { return lastUpdateTime; }

 private:
  // The label reads curHeight followed by "m".
  void ShowHeight();

  float lastUpdateTime = 0.0f;  // game time of the run's start or of the latest step
};
