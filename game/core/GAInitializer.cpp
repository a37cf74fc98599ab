// Analytics start-up.
#include "game/core/GAInitializer.h"

#include "engine/core/Application.h"
#include "engine/core/TypeRegistry.h"
#include "engine/services/Analytics.h"
#include "game/core/SaveExtend.h"

void GAInitializer::OnStart() {
  engine::Analytics& analytics = engine::Analytics::Instance();
  analytics.Initialize(engine::Application::PersistentDataPath());
  if (SaveExtend::GetInt(FirstInitGAPrefKey, 0) != 0) return;
  analytics.SetCustomDimension01("new_user_tag");
  SaveExtend::Save(FirstInitGAPrefKey, 1);
}

EMBER_REGISTER(GAInitializer) {
  engine::reflect::Register<GAInitializer, engine::Component>("GAInitializer", "GAInitializer");
}
