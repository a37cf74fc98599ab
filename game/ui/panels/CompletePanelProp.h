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
  engine::Text* LevelNumber = nullptr;                    // "TopBg/LevelNumber": "LEVEL 3"
  engine::Image* Star1 = nullptr;                         // "@CompleteImg/Stars/Star1"
  engine::Image* Star2 = nullptr;                         // "@CompleteImg/Stars/Star2"
  engine::Image* Star3 = nullptr;                         // "@CompleteImg/Stars/Star3"
  engine::Text* PowerLeft = nullptr;                      // "@CompleteImg/PowerLeft": "14 power left"
};

}  // namespace ORVEX::UIFramework
