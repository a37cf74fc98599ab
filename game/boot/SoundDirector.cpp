// Sounds of the game flow, the buttons and the music switch.
#include "game/boot/SoundDirector.h"

#include "engine/audio/Audio.h"
#include "engine/core/Delegate.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"

namespace game {
namespace {
using ORVEX::Manager::GameManager;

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
  // The actions run while the old state still holds: leaving the pause is no new start, and
  // neither is a second arrival of the camera (a second tap during its flight starts another).
  const GameState from = GameManager::Instance().state;
  if (from != GameState::Pause && from != GameState::Playing) engine::AudioService::Instance().Play(engine::Sound::Start);
}

}  // namespace game

EMBER_REGISTER(SoundDirector) {
  engine::reflect::Register<game::SoundDirector, engine::Component>("SoundDirector", "game::SoundDirector");
}
