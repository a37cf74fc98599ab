// The bound controls of the level-complete panel (layout "UI/Complete"). "@CompleteImg" is the
// one matchable node: it is scaled down on near-square screens.
#pragma once
#include "engine/render/components/ParticleSystem.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIComponent.h"

namespace ORVEX::UIFramework {

class CompletePanelProp : public UIComponent {
 public:
  static void Declare();

 protected:
  engine::Text* CompleteText = nullptr;                   // "TopBg/CompleteText"
  engine::Image* TopBg = nullptr;                         // "TopBg"
  engine::ParticleSystem* WhiteStarExplosionFX = nullptr; // "@CompleteImg/WhiteStarExplosionFX"
  engine::RectTransform* CoinRect = nullptr;              // "@CompleteImg/CoinBg/CoinRect"
  engine::Text* CoinTxt = nullptr;                        // "@CompleteImg/CoinBg/CoinTxt"
  engine::Image* CoinBg = nullptr;                        // "@CompleteImg/CoinBg"
  engine::Image* CompleteImg = nullptr;                   // "@CompleteImg" (matchable)
  engine::Button* CompleteBtn = nullptr;                  // "CompleteBtn"
  engine::AnimatedText* CompleteBtnText = nullptr;        // "CompleteBtn/Complete"
};

}  // namespace ORVEX::UIFramework
