// Declarations of the settings panel's controls.
#include "game/ui/panels/SettingPanelProp.h"

#include "game/ui/UIControlAttribute.h"

namespace ORVEX::UIFramework {

// Ties the panel's control pointers to the nodes of its layout by path, so that code using them
// needs no lookups of its own. A node renamed or moved in the layout needs its path changed here
// too.
void SettingPanelProp::Declare() {
  auto b = engine::reflect::Register<SettingPanelProp, UIComponent>("SettingPanelProp",
                                                                    "ORVEX::UIFramework::SettingPanelProp");
  DeclareControl(b, "VDisableImg", &SettingPanelProp::VDisableImg, "SettingBtn/VibratorBtn/VDisableImg");
  DeclareControl(b, "VibratorBtn", &SettingPanelProp::VibratorBtn, "SettingBtn/VibratorBtn");
  DeclareControl(b, "MDisableImg", &SettingPanelProp::MDisableImg, "SettingBtn/MusicBtn/MDisableImg");
  DeclareControl(b, "MusicBtn", &SettingPanelProp::MusicBtn, "SettingBtn/MusicBtn");
  DeclareControl(b, "SettingBtn", &SettingPanelProp::SettingBtn, "SettingBtn");
  // Repeats the path of VibratorBtn on purpose: one pointer serves the clicks, the other the fade.
  DeclareControl(b, "VibratorImg", &SettingPanelProp::VibratorImg, "SettingBtn/VibratorBtn");
  DeclareControl(b, "SettingBtn_MusicImg", &SettingPanelProp::SettingBtn_MusicImg, "SettingBtn/MusicBtn");
  DeclareControl(b, "SettingBg", &SettingPanelProp::SettingBg, "SettingBg");
}

}  // namespace ORVEX::UIFramework

EMBER_REGISTER(SettingPanelProp) { ORVEX::UIFramework::SettingPanelProp::Declare(); }
