// Registration of the persistent environment holder.
#include "game/core/EnvironmentManager.h"

#include "engine/core/TypeRegistry.h"

EMBER_REGISTER(EnvironmentManager) {
  engine::reflect::Register<ORVEX::Manager::EnvironmentManager, engine::Component>(
      "EnvironmentManager", "ORVEX::Manager::EnvironmentManager");
}
