// The level-complete panel: shows the reward (level x 50 + 50) and, on the claim, flies the
// coins into the play panel's counter, then pays them, resets the overview and advances the level.
#pragma once
#include "game/ui/panels/CompletePanelProp.h"
#include "game/ui/panels/NumberText.h"

namespace ORVEX::UIFramework {

class CompletePanel : public CompletePanelProp {
 public:
  static void Declare();

  // Base set-up, the claim handler, the win recorded at the switch to Complete, and hidden until
  // the overview's explosion ends.
  void Awake() override;
  // Shows the panel with the reward of the current level and re-arms the claim.
  void Show() override;

  int award = 0;            // coins for the level just completed
  bool isComplete = false;  // the claim was accepted (later taps are ignored)
  int stars = 0;            // earned by the power left at the goal (1 to 3)

  engine::Button* completeBtn() const { return CompleteBtn; }
  engine::Text* coinTxt() const { return CoinTxt; }
  engine::AnimatedText* completeBtnText() const { return CompleteBtnText; }
  engine::RectTransform* coinRect() const { return CoinRect; }

 private:
  void OnClaim();
  // Saves the won level as pending until its coins land.
  void RecordWin();
  // "LEVEL n" over the title, and the stars with the power left at the goal.
  void ShowLevelAndStars();
  // The last coin has landed.
  void OnCoinsArrived();

  NumberText awardText_;
};

}  // namespace ORVEX::UIFramework
