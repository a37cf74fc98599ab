// On the coin flight panel in the scene: makes the panel reachable for every coin flight and,
// once the panels exist, moves it after them under the UI root so the coins draw over them all.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class CoinTweenPanel;

class CoinUI : public engine::Component {
 public:
  // The coin flight panel all flights go through.
  static CoinTweenPanel* Panel();

 protected:
  void OnCreate() override;

 private:
  void SetLast();
};
