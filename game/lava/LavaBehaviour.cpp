// Power drain, height counter and the failure switch.
#include "game/lava/LavaBehaviour.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/framework/RefCheck.h"
#include "game/ui/panels/TipUI.h"

void LavaBehaviour::Initialize() {
  curPower = power;
  lastUpdateTime = engine::Time::GameTime();
  Need(tip, "LavaBehaviour.tip").GameObject().SetActive(true);
  curHeight = kStartHeight;
  ShowHeight();
}

void LavaBehaviour::ShowHeight() {
  // A short integer and "m" fit the string's inline buffer: no heap allocation per step.
  std::string label = std::to_string(curHeight);
  label += 'm';
  Need(tip, "LavaBehaviour.tip").SetText(label);
}

void LavaBehaviour::GameUpdate() {
  // Failing does not end the update; the Fail switch takes the lava out of the frame dispatcher.
  if (curPower <= 0.0f) ORVEX::Manager::GameManager::Instance().Switch(GameState::Fail);
  if (engine::Time::GameTime() - lastUpdateTime < interval) return;
  curHeight += upValue;
  curPower += downValue;
  ShowHeight();
  // Counted from now, not from the ideal step time: the frame's overshoot is kept.
  lastUpdateTime = engine::Time::GameTime();
}

EMBER_REGISTER(LavaBehaviour) {
  engine::reflect::Register<LavaBehaviour, engine::Component>("LavaBehaviour", "LavaBehaviour")
      .Field("power", &LavaBehaviour::power)
      .Field("curPower", &LavaBehaviour::curPower)
      .Field("downValue", &LavaBehaviour::downValue)
      .Field("interval", &LavaBehaviour::interval)
      .Field("tip", &LavaBehaviour::tip)
      .Field("curHeight", &LavaBehaviour::curHeight)
      .Field("upValue", &LavaBehaviour::upValue);
}
