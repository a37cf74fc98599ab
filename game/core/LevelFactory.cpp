// Level number to scene template, reading the level files as they are needed.
#include "game/core/LevelFactory.h"

#include <stdexcept>
#include <string_view>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/Scene.h"

namespace {
// Turns the list of "asset:" entries into level templates, reading files in list order and only as
// far as a caller needs. ReadNext alone advances: it adds one slot per entry to templates_, null
// when the entry gives no level, and notes the good slots in loaded_. The other readers loop on it
// until they have enough or the list ends.
constexpr std::string_view kAssetPrefix = "asset:";

std::string ListFile(const LevelFactory& list) { return engine::Assets::Instance().Root() + "/" + list.AssetPath() + ".json"; }
std::string EntryName(std::size_t i) { return "scenes[" + std::to_string(i) + "]"; }
}  // namespace

std::string LevelFactory::MalformedEntry() const {
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const std::string& e = scenes[i];
    // The <= also rejects a bare "asset:" with no path behind it.
    if (e.size() <= kAssetPrefix.size() || e.compare(0, kAssetPrefix.size(), kAssetPrefix) != 0)
      return ListFile(*this) + ": " + EntryName(i) + ": expected \"asset:<level file>\", got '" + e + "'";
  }
  return {};
}

bool LevelFactory::ReadNext() const {
  const std::size_t i = templates_.size();
  if (i >= scenes.size()) return false;
  // Cuts the prefix off unchecked, so entries must already have passed MalformedEntry; one shorter
  // than the prefix makes substr throw.
  const std::string path = scenes[i].substr(kAssetPrefix.size());
  engine::Assets& assets = engine::Assets::Instance();
  // The loader reports why a file cannot be used; a level is also left out when its root is
  // not a level scene.
  Scene* scene = nullptr;
  if (engine::SceneObject* root = assets.LoadPrefab(path)) {
    scene = root->GetComponent<Scene>();
    if (!scene) engine::Log::Error(assets.Root() + "/" + path + ".json: the root of the prefab has no Scene component, so it is no level");
  }
  // A failed entry takes a slot too: indices stay equal to those in scenes, and the file is not
  // tried again.
  templates_.emplace_back(scene);
  if (scene) loaded_.push_back(i);
  else engine::Log::Warn(ListFile(*this) + ": " + EntryName(i) + ": '" + path + "' left out");
  return true;
}

// The index counts list entries, failed ones included, unlike the level number of GetScene.
Scene* LevelFactory::Template(std::size_t index) const {
  while (templates_.size() <= index && ReadNext()) {
  }
  return index < templates_.size() ? templates_[index].Get() : nullptr;
}

void LevelFactory::LoadAll() const {
  while (ReadNext()) {
  }
}

bool LevelFactory::HasPlayableLevel() const {
  while (loaded_.empty() && ReadNext()) {
  }
  return !loaded_.empty();
}

Scene* LevelFactory::GetScene(int level) const {
  if (scenes.empty()) throw std::runtime_error("LevelFactory has no scenes");
  if (level < 0) throw std::out_of_range("LevelFactory.GetScene: negative level " + std::to_string(level));
  const auto wanted = static_cast<std::size_t>(level);
  while (loaded_.size() <= wanted && ReadNext()) {
  }
  if (loaded_.empty()) throw std::runtime_error("LevelFactory: no level of the list loads");
  // With four entries of which entry 1 fails, loaded_ is {0, 2, 3}; level 4 gives 4 % 3 = 1, hence
  // entry 2.
  const std::size_t at = wanted % loaded_.size();  // every file has been read when it wraps
  Scene* s = templates_[loaded_[at]].Get();
  if (!s) throw std::runtime_error("LevelFactory: scene " + std::to_string(at) + " is missing");
  return s;
}

EMBER_REGISTER(LevelFactory) {
  engine::reflect::Register<LevelFactory, engine::Asset>("LevelFactory", "LevelFactory").Field("scenes", &LevelFactory::scenes);
}
