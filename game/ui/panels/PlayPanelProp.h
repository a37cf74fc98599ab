// The bound controls of the play panel (layout "UI/Play").
#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIComponent.h"

namespace ORVEX::UIFramework {

class PlayPanelProp : public UIComponent {
 public:
  static void Declare();

 protected:
  engine::Text* LevelText = nullptr;         // "LevelText"
  engine::RectTransform* CoinImg = nullptr;  // "CoinBg/CoinImg": where flying coins land
  engine::Text* CoinAmount = nullptr;        // "CoinBg/CoinAmount"
  engine::Image* CoinBg = nullptr;           // "CoinBg"
  engine::Text* TapText = nullptr;           // "TapText"
};

}  // namespace ORVEX::UIFramework
