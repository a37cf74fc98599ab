// The bound controls of the settings panel (layout "UI/Setting"). VibratorBtn and VibratorImg
// (and MusicBtn and SettingBtn_MusicImg) are the button and the image of one node.
#pragma once
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIComponent.h"

namespace ORVEX::UIFramework {

class SettingPanelProp : public UIComponent {
 public:
  static void Declare();

 protected:
  engine::Image* VDisableImg = nullptr;           // "SettingBtn/VibratorBtn/VDisableImg"
  engine::Button* VibratorBtn = nullptr;          // "SettingBtn/VibratorBtn"
  engine::Image* MDisableImg = nullptr;           // "SettingBtn/MusicBtn/MDisableImg"
  engine::Button* MusicBtn = nullptr;             // "SettingBtn/MusicBtn"
  engine::Button* SettingBtn = nullptr;           // "SettingBtn"
  engine::Image* VibratorImg = nullptr;           // "SettingBtn/VibratorBtn"
  engine::Image* SettingBtn_MusicImg = nullptr;   // "SettingBtn/MusicBtn"
  engine::RectTransform* SettingBg = nullptr;     // "SettingBg": the rect that turns
};

}  // namespace ORVEX::UIFramework
