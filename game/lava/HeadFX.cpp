// The head's effects and their state actions.
#include "game/lava/HeadFX.h"

#include "engine/core/Delegate.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/framework/RefCheck.h"

using ORVEX::Manager::GameManager;

// Ties the spark to the game's state switches: Playing starts it, and Fail and Complete share one
// stop action. No action is registered for Pause, so a pause does not stop the spark from here.
void HeadFX::OnStart() {
  auto& gm = GameManager::Instance();
  gm.RegistStateAction(GameState::Playing, engine::Delegate<void()>::Bind<&HeadFX::PlaySpark>(this));
  gm.RegistStateAction(GameState::Fail, engine::Delegate<void()>::Bind<&HeadFX::StopSpark>(this));
  gm.RegistStateAction(GameState::Complete, engine::Delegate<void()>::Bind<&HeadFX::StopSpark>(this));
}

// The spark reference is looked up when the action runs, not at registration.
void HeadFX::PlaySpark() { Need(spark, "HeadFX.spark").Play(); }
void HeadFX::StopSpark() { Need(spark, "HeadFX.spark").Stop(); }

EMBER_REGISTER(HeadFX) {
  engine::reflect::Register<HeadFX, engine::Component>("HeadFX", "HeadFX")
      .Field("fire", &HeadFX::fire)
      .Field("spark", &HeadFX::spark)
      .Field("smoke", &HeadFX::smoke);
}
