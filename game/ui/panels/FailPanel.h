// The level-failed panel: shown on Fail; its retry flies the camera back to the overview and
// brings the level's obstacles back. Level and balance stay as they are.
#pragma once
#include "game/ui/panels/FailPanelProp.h"

namespace ORVEX::UIFramework {

class FailPanel : public FailPanelProp {
 public:
  static void Declare();

  // Base set-up, the retry handler, hidden, and Fail -> Show().
  void Awake() override;
  // Shows the panel with its animated retry label.
  void Show() override;

  engine::Button* failBtn() const { return FailBtn; }
  engine::AnimatedText* failBtnText() const { return FailBtnText; }

 private:
  void OnRetry();
  void ShowPanel() { Show(); }
};

}  // namespace ORVEX::UIFramework
