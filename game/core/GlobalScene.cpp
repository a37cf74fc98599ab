// The overview's explosion sequence.
#include "game/core/GlobalScene.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/components/Signals.h"
#include "engine/services/Haptics.h"
#include "game/framework/RefCheck.h"
// Up into ui/: the explosion asks the settings panel's vibration flag, and its end shows the
// complete panel (the timeline's end signal lands here).
#include "game/ui/UIManager.h"
#include "game/ui/panels/CompletePanel.h"
#include "game/ui/panels/SettingPanel.h"

using ORVEX::UIFramework::UIManager;

// Looked up once here; a missing timeline shows only when PlayExplode asks for it through Need.
void GlobalScene::OnCreate() { director_ = GetComponent<engine::TimelinePlayer>(); }

// Only starts the sequence. Its end comes back through the timeline's signal, which calls
// EndExplode.
void GlobalScene::PlayExplode() {
  Need(director_, "GlobalScene's timeline").Play();
  engine::AudioService::Instance().Play(engine::Sound::Explosion);
  if (Need(UIManager::Instance().Get<ORVEX::UIFramework::SettingPanel>(), "SettingPanel").vibrator)
    engine::Haptics::Instance().StartContinuous(1.0f, 1.0f, 10.0f, engine::HapticPattern::None);
}

void GlobalScene::EndExplode() {
  Need(UIManager::Instance().Get<ORVEX::UIFramework::CompletePanel>(), "CompletePanel").Show();
  // Stops without asking the vibration flag, since the player may have turned it off after the
  // buzz began. It also cuts the buzz short when the timeline ends before the 10 s are over.
  engine::Haptics::Instance().StopContinuous();
}

void GlobalScene::Reset() {
  Need(origin, "GlobalScene.origin").SetActive(true);
  Need(explode, "GlobalScene.explode").SetActive(false);
  for (const auto& p : particles) Need(p, "GlobalScene particle system").GameObject().SetActive(false);
}

EMBER_REGISTER(GlobalScene) {
  engine::reflect::Register<GlobalScene, engine::Component>("GlobalScene", "GlobalScene")
      .Field("globalCameraTrans", &GlobalScene::globalCameraTrans)
      .Field("middleCameraTrans", &GlobalScene::middleCameraTrans)
      .Field("particles", &GlobalScene::particles)
      .Field("origin", &GlobalScene::origin)
      .Field("explode", &GlobalScene::explode);
  // The handler captures nothing and finds the component on the signal's target, so one
  // registration under this name serves whichever overview the timeline addresses.
  engine::Signals::Register(GlobalScene::kEndExplodeSignal, [](engine::SceneObject& target) {
    Need(target.GetComponent<GlobalScene>(), "GlobalScene on the signal's target").EndExplode();
  });
}
