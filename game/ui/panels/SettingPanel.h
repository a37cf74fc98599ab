// The settings button: a tap turns the rect behind it half a turn and slides out the vibration
// and music toggles; opening during play pauses, closing resumes; a tap outside closes it.
#pragma once
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/services/Haptics.h"
#include "engine/tween/Tweens.h"
#include "game/core/IUpdate.h"
#include "game/ui/panels/SettingPanelProp.h"

namespace ORVEX::UIFramework {

class SettingPanel : public SettingPanelProp, public IUpdate {
 public:
  // The saved keys belong to the services the toggles switch.
  static constexpr const char* vibratorName = engine::Haptics::kEnableKey;
  static constexpr const char* musicName = engine::AudioService::kMusicKey;

  static void Declare();

  // Base set-up, frame-loop registration, click handlers, toggles hidden on the button, the
  // saved choices read, and the state actions (Ready: show; Fail, Complete: hide).
  void Awake() override;
  // Closes the panel on a press that no UI control took, while the panel is shown.
  void GameUpdate() override;

  void ShowBtns();
  void HideBtns();

  bool setting = false;   // open: the toggles are out
  bool vibrator = false;  // vibration on (read by the overview's explosion)
  bool music = false;     // music on

  engine::Button* settingBtn() const { return SettingBtn; }
  engine::Button* vibratorBtn() const { return VibratorBtn; }
  engine::Button* musicBtn() const { return MusicBtn; }
  engine::Image* vDisableImg() const { return VDisableImg; }
  engine::Image* mDisableImg() const { return MDisableImg; }
  engine::RectTransform* settingBg() const { return SettingBg; }

 private:
  void ImgFade(float value, const std::vector<engine::Image*>& targets);
  void OnVibratorClick();
  void OnMusicClick();
  void OnSettingClick();
  // Closing shared by the button and the outside tap.
  void Close();
  void ShowPanel() { Show(); }
  void HidePanel() { Hide(); }

  engine::TweenHandle vibratorTween;
  engine::TweenHandle musicTween;
  // Opening paused play; closing resumes it only then. The state before the current one is not
  // enough: after a level ends with the panel open, it is Playing too, and closing would bring
  // the finished level back.
  bool pausedPlay = false;
};

}  // namespace ORVEX::UIFramework
