// The settings button with its vibration and music toggles.
#include "game/ui/panels/SettingPanel.h"

#include "engine/core/Input.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTweens.h"
#include "game/core/GameManager.h"
#include "game/core/SaveExtend.h"
#include "game/core/UpdateManager.h"
#include "game/ui/WinAttribute.h"

namespace ORVEX::UIFramework {

using ORVEX::Manager::GameManager;

namespace {
// Runs the settings button: a click flips `setting`, and the two toggles slide out of the button
// or back onto it while their images fade. Awake binds the clicks, reads the saved choices and
// ties showing and hiding to the game's state. Both ways of closing, the button and an outside
// press seen by GameUpdate, end in Close, which resumes play only if opening the panel had paused
// it.
void SetActive(engine::Component* c, bool on) {
  if (c) c->GameObject().SetActive(on);
}
engine::Transform* TransformOf(engine::Component* c) { return c ? &c->GetTransform() : nullptr; }
}  // namespace

void SettingPanel::Awake() {
  UIComponent::Awake();
  ORVEX::Manager::UpdateManager::Instance().Regist(this, UpdateMode::Update);
  if (VibratorBtn) VibratorBtn->AddListener(engine::Delegate<void()>::Bind<&SettingPanel::OnVibratorClick>(this));
  if (MusicBtn) MusicBtn->AddListener(engine::Delegate<void()>::Bind<&SettingPanel::OnMusicClick>(this));
  if (SettingBtn) SettingBtn->AddListener(engine::Delegate<void()>::Bind<&SettingPanel::OnSettingClick>(this));
  SetActive(VibratorBtn, false);
  SetActive(MusicBtn, false);
  ImgFade(0.0f, {VibratorImg, SettingBtn_MusicImg});
  // Local y 0 is the resting place on the button: ShowBtns slides away from it and HideBtns
  // returns to it.
  if (auto* t = TransformOf(VibratorBtn)) t->SetLocalPosition(glm::vec3(0.0f));
  if (auto* t = TransformOf(MusicBtn)) t->SetLocalPosition(glm::vec3(0.0f));
  vibrator = SaveExtend::GetIntInRange(vibratorName, 1, 0, 1) == 1;
  music = SaveExtend::GetIntInRange(musicName, 1, 0, 1) == 1;
  GameManager& gm = GameManager::Instance();
  gm.RegistStateAction(GameState::Ready, engine::Delegate<void()>::Bind<&SettingPanel::ShowPanel>(this));
  gm.RegistStateAction(GameState::Fail, engine::Delegate<void()>::Bind<&SettingPanel::HidePanel>(this));
  gm.RegistStateAction(GameState::Complete, engine::Delegate<void()>::Bind<&SettingPanel::HidePanel>(this));
}

// Null entries are skipped, which lets callers pass nullptr for a disable mark that takes no part
// in the fade.
void SettingPanel::ImgFade(float value, const std::vector<engine::Image*>& targets) {
  for (engine::Image* img : targets)
    if (img) engine::tween::FadeAlpha(*img, value, 0.3f);
}

void SettingPanel::ShowBtns() {
  SetActive(VibratorBtn, true);
  SetActive(MusicBtn, true);
  if (auto* t = TransformOf(VibratorBtn))
    vibratorTween = engine::tween::LocalMoveAxis(*t, 1, -80.0f, 0.3f).SetEase(engine::Ease::OutBack);
  if (auto* t = TransformOf(MusicBtn))
    musicTween = engine::tween::LocalMoveAxis(*t, 1, -160.0f, 0.3f).SetEase(engine::Ease::OutBack);
  SetActive(VDisableImg, !vibrator);
  SetActive(MDisableImg, !music);
  // A mark fades in only when its choice is off: with vibration on and music off, the third entry
  // is null and the fourth is MDisableImg.
  ImgFade(1.0f, {VibratorImg, SettingBtn_MusicImg, vibrator ? nullptr : VDisableImg, music ? nullptr : MDisableImg});
}

// Slides both toggles back to y 0 and switches each off in its slide's completion, so they stay
// visible on the way.
void SettingPanel::HideBtns() {
  if (auto* t = TransformOf(VibratorBtn)) {
    // The completion holds a Ref and tests it, because the button's object may be gone by the time
    // the slide ends.
    engine::Ref<engine::SceneObject> obj = &VibratorBtn->GameObject();
    vibratorTween = engine::tween::LocalMoveAxis(*t, 1, 0.0f, 0.3f).SetEase(engine::Ease::InBack).OnComplete([obj] {
      if (engine::SceneObject* o = obj.Get()) o->SetActive(false);
    });
  }
  if (auto* t = TransformOf(MusicBtn)) {
    engine::Ref<engine::SceneObject> obj = &MusicBtn->GameObject();
    musicTween = engine::tween::LocalMoveAxis(*t, 1, 0.0f, 0.3f).SetEase(engine::Ease::InBack).OnComplete([obj] {
      if (engine::SceneObject* o = obj.Get()) o->SetActive(false);
    });
  }
  ImgFade(0.0f, {VibratorImg, SettingBtn_MusicImg, vibrator ? nullptr : VDisableImg, music ? nullptr : MDisableImg});
}

void SettingPanel::OnSettingClick() {
  setting = !setting;
  // The slides in flight stop where they are, without their completions (which would switch a
  // toggle off that is sliding out again).
  engine::Tweens::Instance().Kill(vibratorTween);
  engine::Tweens::Instance().Kill(musicTween);
  if (setting) {
    if (SettingBg) engine::tween::LocalRotate(SettingBg->GetTransform(), glm::vec3(0.0f, 0.0f, 180.0f), 0.2f);
    ShowBtns();
    GameManager& gm = GameManager::Instance();
    // Opened in another state, such as Ready, the panel leaves the game's state alone.
    if (gm.state == GameState::Playing) {
      gm.Switch(GameState::Pause);
      // Taken from the state reached, not from the request, so Close has nothing to resume if the
      // switch to Pause did not happen.
      pausedPlay = gm.state == GameState::Pause;
    }
  } else {
    Close();
  }
}

void SettingPanel::Close() {
  setting = false;
  if (SettingBg) engine::tween::LocalRotate(SettingBg->GetTransform(), glm::vec3(0.0f), 0.2f);
  HideBtns();
  GameManager& gm = GameManager::Instance();
  // Worked out before the flag is cleared. If the level ended with the panel open, the state is no
  // longer Pause and closing leaves it as it is.
  const bool resume = pausedPlay && gm.state == GameState::Pause;
  pausedPlay = false;
  if (resume) gm.Switch(GameState::Playing);
}

void SettingPanel::OnVibratorClick() {
  vibrator = !vibrator;
  SetActive(VDisableImg, !vibrator);
  // The haptics service saves the choice under its own key, so it both silences every vibration
  // and survives a restart (the panel reads it back when it is made).
  engine::Haptics::Instance().SetEnabled(vibrator);
}

void SettingPanel::OnMusicClick() {
  music = !music;
  SetActive(MDisableImg, !music);
  engine::AudioService::Instance().SetMusicEnabled(music);  // plays or stops it, and saves it
}

void SettingPanel::GameUpdate() {
  bool press = engine::Input::GetMouseButtonDown(0);
  // Without a mouse press, the first finger counts, and only in the frame it goes down.
  if (!press) press = engine::Input::TouchCount() > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began;
  if (!press || !setting) return;
  // Hidden (the level has ended) the panel is not there to be closed.
  if (engine::SceneObject* panel = gameObject(); !panel || !panel->ActiveInHierarchy()) return;
  // The settings button is a control too. Closing here on its press would set `setting` to false,
  // and its click would then flip it back and reopen the panel.
  if (engine::EventSystem::PressIsOnControl()) return;
  Close();
}

void SettingPanel::Declare() {
  engine::reflect::Register<SettingPanel, SettingPanelProp>("SettingPanel", "ORVEX::UIFramework::SettingPanel")
      .Attr(WinAttribute::Make(WinEnum::Setting, "UI/Setting", WinType::Normal, 4));
}

}  // namespace ORVEX::UIFramework

EMBER_REGISTER(SettingPanel) { ORVEX::UIFramework::SettingPanel::Declare(); }
