// The bound controls of the level-failed panel (layout "UI/Fail").
#pragma once
#include "engine/ui/AnimatedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/UIComponent.h"

namespace ORVEX::UIFramework {

class FailPanelProp : public UIComponent {
 public:
  static void Declare();

 protected:
  engine::Text* FailText = nullptr;             // "TopBg/FailText"
  engine::Image* TopBg = nullptr;               // "TopBg"
  engine::Button* FailBtn = nullptr;            // "FailBtn"
  engine::AnimatedText* FailBtnText = nullptr;  // "FailBtn/Fail"
  engine::Text* ReasonText = nullptr;           // "Reason": why the run ended
  engine::Text* ReasonHint = nullptr;           // "Reason/Hint": what to do about it
};

}  // namespace ORVEX::UIFramework
