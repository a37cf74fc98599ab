// Analytics start-up.
#include "game/core/GAInitializer.h"

#include "engine/core/Application.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Preferences.h"
#include "engine/services/Analytics.h"
#include "game/core/SaveExtend.h"

void GAInitializer::OnStart() {
  engine::Analytics& analytics = engine::Analytics::Instance();
  analytics.Initialize(engine::Application::PersistentDataPath());
  if (SaveExtend::GetInt(FirstInitGAPrefKey, 0) != 0) return;
  // The mark reaches the disk before the tag is sent: a kill in between loses the tag at worst,
  // never sends it twice. When the mark cannot be written the tag waits for a later start.
  SaveExtend::Save(FirstInitGAPrefKey, 1);
  if (!engine::Preferences::Instance().Save()) return;
  analytics.SetCustomDimension01("new_user_tag");
}

EMBER_REGISTER(GAInitializer) {
  engine::reflect::Register<GAInitializer, engine::Component>("GAInitializer", "GAInitializer");
}
