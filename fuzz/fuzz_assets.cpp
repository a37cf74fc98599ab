// The game's data files as outside data: levels, prefabs and UI layouts (prefab files), scenes, and
// data assets such as materials and the level list. The first byte picks the kind, the rest is the
// file; nested references resolve against the shipped Assets. Every input is loaded into a fresh
// world and dropped again.
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Setup();
  if (size == 0) return 0;
  const std::string_view text = fuzz::Text(data + 1, size - 1);
  engine::Assets& assets = engine::Assets::Instance();
  {
    engine::World world;
    switch (data[0] % 3) {
      case 0: assets.LoadPrefabFromText("Fuzz/Prefab", text); break;
      case 1: assets.LoadSceneFromText(world, "Fuzz/Scene", text); break;
      default: assets.LoadAssetFromText("Fuzz/Asset", text); break;
    }
    for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60.0f);  // what loaded also comes to life
  }
  assets.Clear();
  return 0;
}
