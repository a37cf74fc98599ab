// The heads-up display while a level is ready or played: the level number, the coin balance and
// the tap hint. Every coin flight ends in its coin icon.
#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "game/ui/panels/NumberText.h"
#include "game/ui/panels/PlayPanelProp.h"

class CoinTween;

namespace ORVEX::UIFramework {

class PlayPanel : public PlayPanelProp {
 public:
  static void Declare();

  // Base set-up, then the money, level and scene-change listeners and the state actions
  // (Ready: show and fade the tap hint in; Fail, Complete: hide).
  void Awake() override;

  // Tweens the tap hint's alpha to `value` over 0.3 s.
  void FadeTap(float value);
  // A burst of 20 coins from `position` (an anchored position of the coin panel's placement
  // rect) into the coin icon, worth `count` in all; `callback` runs when the last one lands.
  void CoinTween(const glm::vec2& position, int count, std::function<void()> callback);
  // One coin worth `count`, at twice the speed.
  ::CoinTween* CoinTweenSingle(const glm::vec2& position, int count, std::function<void()> callback);

  engine::Text* levelText() const { return LevelText; }
  engine::Text* coinAmount() const { return CoinAmount; }
  engine::Text* tapText() const { return TapText; }
  engine::RectTransform* coinImg() const { return CoinImg; }
  // The balance the counter shows while coins land (the saved balance plus the landed coins).
  int CountShown() const { return countShown_; }

 private:
  void UpdateMoneyAmount(int amount);
  // Shows `countShown_`, at a size at which every digit stays inside the counter's rectangle.
  void ShowCount();
  void UpdateLevelText(int level);
  // A flying coin worth `coin` has landed: the counter counts it and its icon pops.
  void OnCoinLanded(int coin);
  void OnReady();
  void HidePanel() { Hide(); }
  void ShowPanel() { Show(); }

  int countShown_ = 0;
  NumberText countText_;
  bool countingCoins_ = false;  // the listener is on the coin panel
};

}  // namespace ORVEX::UIFramework
