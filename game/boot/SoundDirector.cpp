// Sounds of the game flow, the buttons and the music switch.
#include "game/boot/SoundDirector.h"

#include "engine/audio/Audio.h"
#include "engine/core/Delegate.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/panels/SettingPanel.h"

namespace game {
namespace {
using ORVEX::Manager::GameManager;
using ORVEX::UIFramework::SettingPanel;
using ORVEX::UIFramework::UIManager;

void ClickSound() { engine::AudioService::Instance().Play(engine::Sound::Button); }
}  // namespace

void SoundDirector::OnCreate() { engine::Button::clickHook = &ClickSound; }

void SoundDirector::OnDestroy() {
  if (engine::Button::clickHook == &ClickSound) engine::Button::clickHook = nullptr;
}

void SoundDirector::OnStart() {
  GameManager::Instance().RegistStateAction(GameState::Playing,
                                            engine::Delegate<void()>::Bind<&SoundDirector::OnPlaying>(this));
}

void SoundDirector::OnPlaying() {
  // The actions run while the old state still holds: leaving the pause is no new start.
  if (GameManager::Instance().state != GameState::Pause) engine::AudioService::Instance().Play(engine::Sound::Start);
}

void SoundDirector::OnFrame() {
  if (SettingPanel* settings = UIManager::Instance().Get<SettingPanel>())
    engine::AudioService::Instance().SetMusicEnabled(settings->music);
}

}  // namespace game

EMBER_REGISTER(SoundDirector) {
  engine::reflect::Register<game::SoundDirector, engine::Component>("SoundDirector", "game::SoundDirector");
}
