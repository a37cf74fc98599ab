// Focus pause, Escape and music following for windowed play.
#include "game/boot/WindowBehaviour.h"

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/panels/PlayPanel.h"
#include "game/ui/panels/SettingPanel.h"

namespace game {

// Handles a window's focus, Escape and tap-to-resume. OnFocusChanged records the focus, mutes or
// unmutes the sound and pauses a running game at once; OnFrame does the rest by polling.
// pausedByFocus_ marks a pause made here, so a pause from elsewhere is never resumed by a tap
// handled here. Regaining focus brings back only the sound: play waits for a tap.
WindowBehaviour& WindowBehaviour::AddTo(engine::World& world) {
  engine::SceneObject* host = world.CreateObject("[Window]");
  host->SetPersistent(true);
  return *host->AddComponent<WindowBehaviour>();
}
namespace {
using ORVEX::Manager::GameManager;
using ORVEX::UIFramework::PlayPanel;
using ORVEX::UIFramework::SettingPanel;
using ORVEX::UIFramework::UIManager;

constexpr const char* kTapToPlay = "TAP TO PLAY";

// Does nothing while the play panel or its text is missing, so pausing and resuming work without
// the hint.
void SetHint(const char* text, float alpha) {
  PlayPanel* play = UIManager::Instance().Get<PlayPanel>();
  if (!play || !play->tapText()) return;
  play->tapText()->text = text;
  play->tapText()->SetAlpha(alpha);
}
}  // namespace

void WindowBehaviour::OnFocusChanged(bool focused) {
  focused_ = focused;
  engine::AudioService::Instance().SetPaused(!focused);
  if (!focused) PauseIfPlaying();
}

// Any state but Playing is left alone, which makes repeated calls harmless.
void WindowBehaviour::PauseIfPlaying() {
  if (GameManager::Instance().state != GameState::Playing) return;
  GameManager::Instance().Switch(GameState::Pause);
  pausedByFocus_ = true;
  SetHint(kResumeHint, 1.0f);
}

void WindowBehaviour::OnEscape() {
  SettingPanel* settings = UIManager::Instance().Get<SettingPanel>();
  if (settings && settings->setting && settings->settingBtn()) {
    settings->settingBtn()->Click();
    return;
  }
  if (escapeQuits && GameManager::Instance().state == GameState::Ready) engine::Application::Quit();
}

void WindowBehaviour::Resume() {
  // Cleared first, so the next OnFrame does not take the switch to Playing for an outside change.
  pausedByFocus_ = false;
  SetHint(kTapToPlay, 0.0f);
  if (GameManager::Instance().state == GameState::Pause) GameManager::Instance().Switch(GameState::Playing);
}

void WindowBehaviour::OnFrame() {
  if (engine::Input::GetKeyDown(engine::keys::Escape)) OnEscape();
  // Focus lost while the camera flew in: play that begins behind the player's back waits too.
  if (!focused_ && !pausedByFocus_) PauseIfPlaying();
  if (!pausedByFocus_) return;
  // Something else (the settings, a developer key) took the game out of the focus pause.
  if (GameManager::Instance().state != GameState::Pause) {
    pausedByFocus_ = false;
    SetHint(kTapToPlay, 0.0f);
    return;
  }
  // A press on a UI control belongs to that control and must not also resume play.
  if (focused_ && engine::Input::GetMouseButtonDown(0) && !engine::EventSystem::PressIsOnControl()) Resume();
}

}  // namespace game
