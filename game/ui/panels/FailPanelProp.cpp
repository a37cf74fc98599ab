// Declarations of the level-failed panel's controls.
#include "game/ui/panels/FailPanelProp.h"

#include "game/ui/UIControlAttribute.h"

namespace ORVEX::UIFramework {

// Registers the level-failed panel's bound half with UIComponent as its base and ties each control
// to its layout path.
void FailPanelProp::Declare() {
  auto b = engine::reflect::Register<FailPanelProp, UIComponent>("FailPanelProp", "ORVEX::UIFramework::FailPanelProp");
  DeclareControl(b, "FailText", &FailPanelProp::FailText, "TopBg/FailText");
  DeclareControl(b, "TopBg", &FailPanelProp::TopBg, "TopBg");
  DeclareControl(b, "FailBtn", &FailPanelProp::FailBtn, "FailBtn");
  DeclareControl(b, "FailBtnText", &FailPanelProp::FailBtnText, "FailBtn/Fail");
  DeclareControl(b, "ReasonText", &FailPanelProp::ReasonText, "Reason");
  // The hint is a child of the reason node, so its path goes through "Reason", which is itself
  // bound as a text.
  DeclareControl(b, "ReasonHint", &FailPanelProp::ReasonHint, "Reason/Hint");
}

}  // namespace ORVEX::UIFramework

EMBER_REGISTER(FailPanelProp) { ORVEX::UIFramework::FailPanelProp::Declare(); }
