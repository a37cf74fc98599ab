// Level number to scene template.
#include "game/core/LevelFactory.h"

#include <stdexcept>
#include <string>

#include "engine/core/TypeRegistry.h"
#include "game/core/Scene.h"

// The empty check must come first, as the modulo below would otherwise divide by zero. The
// negative check guards the cast, which would turn -1 into a huge index.
Scene* LevelFactory::GetScene(int level) const {
  if (scenes.empty()) throw std::runtime_error("LevelFactory has no scenes");
  if (level < 0) throw std::out_of_range("LevelFactory.GetScene: negative level " + std::to_string(level));
  // With 5 scenes, level 7 gives index 2.
  Scene* s = scenes[static_cast<size_t>(level) % scenes.size()].Get();
  if (!s) throw std::runtime_error("LevelFactory: scene " + std::to_string(level % scenes.size()) + " is missing");
  return s;
}

int LevelFactory::LeaveOutMissing() {
  // Later scenes move up: from A, missing, C, level 1 becomes C.
  std::erase_if(scenes, [](const engine::Ref<Scene>& s) { return !s; });
  return static_cast<int>(scenes.size());
}

EMBER_REGISTER(LevelFactory) {
  engine::reflect::Register<LevelFactory, engine::Asset>("LevelFactory", "LevelFactory")
      .Field("scenes", &LevelFactory::scenes)
      .FieldAttribute(engine::reflect::LeaveOutUnloadable::Make());
}
