// Declarations of the play panel's controls.
#include "game/ui/panels/PlayPanelProp.h"

#include "game/ui/UIControlAttribute.h"

namespace ORVEX::UIFramework {

// Registers the play panel's bound half with UIComponent as its base and ties each control to its
// layout path.
void PlayPanelProp::Declare() {
  auto b = engine::reflect::Register<PlayPanelProp, UIComponent>("PlayPanelProp", "ORVEX::UIFramework::PlayPanelProp");
  DeclareControl(b, "LevelText", &PlayPanelProp::LevelText, "LevelText");
  // Bound as a RectTransform rather than an Image, because PlayPanel needs its transform as the
  // flight target and for the pop.
  DeclareControl(b, "CoinImg", &PlayPanelProp::CoinImg, "CoinBg/CoinImg");
  DeclareControl(b, "CoinAmount", &PlayPanelProp::CoinAmount, "CoinBg/CoinAmount");
  DeclareControl(b, "CoinBg", &PlayPanelProp::CoinBg, "CoinBg");
  DeclareControl(b, "TapText", &PlayPanelProp::TapText, "TapText");
}

}  // namespace ORVEX::UIFramework

EMBER_REGISTER(PlayPanelProp) { ORVEX::UIFramework::PlayPanelProp::Declare(); }
