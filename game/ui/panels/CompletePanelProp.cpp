// Declarations of the level-complete panel's controls.
#include "game/ui/panels/CompletePanelProp.h"

#include "game/ui/UIControlAttribute.h"

namespace ORVEX::UIFramework {

// Registers the bound half of the level-complete panel with UIComponent as its base, and ties each
// control pointer to the layout node whose path is given here. A path has to follow the layout's
// nesting, so renaming or moving a node means changing its string; a pointer that is never bound
// keeps its null default.
void CompletePanelProp::Declare() {
  auto b = engine::reflect::Register<CompletePanelProp, UIComponent>("CompletePanelProp",
                                                                     "ORVEX::UIFramework::CompletePanelProp");
  DeclareControl(b, "CompleteText", &CompletePanelProp::CompleteText, "TopBg/CompleteText");
  DeclareControl(b, "TopBg", &CompletePanelProp::TopBg, "TopBg");
  DeclareControl(b, "WhiteStarExplosionFX", &CompletePanelProp::WhiteStarExplosionFX,
                 "@CompleteImg/WhiteStarExplosionFX");
  // CompletePanel reads this node's anchored position on the claim as the starting point of the
  // coin flight.
  DeclareControl(b, "CoinRect", &CompletePanelProp::CoinRect, "@CompleteImg/CoinBg/CoinRect");
  DeclareControl(b, "CoinTxt", &CompletePanelProp::CoinTxt, "@CompleteImg/CoinBg/CoinTxt");
  DeclareControl(b, "CoinBg", &CompletePanelProp::CoinBg, "@CompleteImg/CoinBg");
  // The extra argument marks this as the matchable node, the one scaled on near-square screens.
  DeclareControl(b, "CompleteImg", &CompletePanelProp::CompleteImg, "@CompleteImg", true);
  DeclareControl(b, "CompleteBtn", &CompletePanelProp::CompleteBtn, "CompleteBtn");
  DeclareControl(b, "CompleteBtnText", &CompletePanelProp::CompleteBtnText, "CompleteBtn/Complete");
  DeclareControl(b, "LevelNumber", &CompletePanelProp::LevelNumber, "TopBg/LevelNumber");
  // CompletePanel lights the stars in the order 1 to 3, so two earned stars light Star1 and Star2.
  DeclareControl(b, "Star1", &CompletePanelProp::Star1, "@CompleteImg/Stars/Star1");
  DeclareControl(b, "Star2", &CompletePanelProp::Star2, "@CompleteImg/Stars/Star2");
  DeclareControl(b, "Star3", &CompletePanelProp::Star3, "@CompleteImg/Stars/Star3");
  DeclareControl(b, "PowerLeft", &CompletePanelProp::PowerLeft, "@CompleteImg/PowerLeft");
}

}  // namespace ORVEX::UIFramework

EMBER_REGISTER(CompletePanelProp) { ORVEX::UIFramework::CompletePanelProp::Declare(); }
