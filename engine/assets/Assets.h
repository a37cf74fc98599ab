// Resources by path: Load<T>("Prefab/CrackControl") reads "<Assets>/Prefab/CrackControl.json".
// A file holds a prefab (a tree of template objects), a scene (objects created in the world) or
// a data asset (a registered Asset type with fields). Loaded resources are cached by path.
// Every load error names the file, the field and what was expected, and never crashes.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {

class World;

class Assets {
 public:
  static Assets& Instance();

  // The Assets folder (absolute or relative); Application::DataPath() follows it.
  void SetRoot(const std::string& root);
  const std::string& Root() const { return root_; }

  // The template root object of a prefab file, or nullptr (error logged).
  SceneObject* LoadPrefab(std::string_view path);
  // A data asset (Material, LevelFactory, ...), or nullptr (error logged).
  Asset* LoadAsset(std::string_view path);

  // T = SceneObject: the prefab root; T = a component type: that component on the prefab root;
  // T = an Asset type: the data asset. nullptr when missing or of another type.
  template <class T>
  T* Load(std::string_view path) {
    if constexpr (std::is_same_v<T, SceneObject>) {
      return LoadPrefab(path);
    } else if constexpr (std::is_base_of_v<Component, T>) {
      SceneObject* root = LoadPrefab(path);
      return root ? root->GetComponent<T>() : nullptr;
    } else {
      return dynamic_cast<T*>(LoadAsset(path));
    }
  }

  // Creates the scene's objects in `world` (top-level objects in file order), then brings them to
  // life; start hooks run in file order on the next frame. False (error logged) on a bad file;
  // nothing is created then.
  bool LoadScene(World& world, std::string_view path);

  // Parses text as if it were the file `path` (tests and tools).
  SceneObject* LoadPrefabFromText(std::string_view path, std::string_view json);
  Asset* LoadAssetFromText(std::string_view path, std::string_view json);
  bool LoadSceneFromText(World& world, std::string_view path, std::string_view json);

  // Forgets every cached resource (destroying loaded templates); tests and scene reloads.
  void Clear();
  // The error text of the latest failed load ("" after a success).
  const std::string& LastError() const { return lastError_; }

 private:
  std::string root_ = "Assets";
  std::string lastError_;
  std::unordered_map<std::string, Ref<SceneObject>> prefabs_;
  std::unordered_map<std::string, std::unique_ptr<Asset>> assets_;
  std::vector<std::string> loading_;  // paths being loaded (cycle detection)
  friend class AssetLoader;

  // What a load by path may return: a prefab root, a data asset, or whichever the file holds.
  enum class Want { Prefab, Asset, Either };
  struct Loaded {
    SceneObject* prefab = nullptr;
    Asset* asset = nullptr;
    explicit operator bool() const { return prefab || asset; }
  };
  // Cache look-up, then the file (or `text` when given); logs and returns nothing on failure.
  Loaded LoadResource(std::string_view path, Want want, const std::string_view* text);
  bool LoadSceneImpl(World& world, std::string_view path, const std::string_view* text);
  // The file name used in messages: "<root>/<key>.json".
  std::string FileName(const std::string& key) const;
  void Report(const std::string& message);  // logs the error and keeps it as LastError()
  // "A -> B -> A" when `key` is already being loaded, else "".
  std::string CycleThrough(const std::string& key) const;
};

}  // namespace engine
