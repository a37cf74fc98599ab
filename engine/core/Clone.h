// Cloning an object tree: the copy's objects, components made fresh from the type registry,
// then every registered field copied with references into the copied tree pointing at the copy.
// World::Instantiate (live clones) and the asset loader (prefab copies inside a file) both use it.
#pragma once
#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

class Object;
class SceneObject;
class Transform;

namespace reflect {
struct TypeInfo;
}

// Maps source objects to their clones while a tree is copied.
class CloneMap {
 public:
  void Add(const Object* from, Object* to) { map_[from] = to; }
  Object* Find(const Object* from) const {
    auto it = map_.find(from);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

// What the caller decides about a clone: how its objects are made (live, unborn, template) and
// what a component that cannot be copied means (`fail` may throw to end the clone; when it
// returns, the component is left out).
struct CloneOptions {
  std::function<SceneObject*(const std::string& name, Transform* parent)> newObject;
  std::function<void(const SceneObject& source, const std::string& why)> fail;
};

// Copies `source` with its children under `parent`. The copy takes the source's name, tag, layer,
// local transform and active flags (the root's active flag is `rootActive`); components are
// added in tree order, all before any field is copied, so a reference to anything in the tree
// can be remapped.
SceneObject* CloneTree(const SceneObject& source, Transform* parent, bool rootActive, const CloneOptions& options);

namespace reflect {
// Copies every serialized field of `info` (bases included) from src to dst; references to
// objects inside the copied tree are remapped through `map`.
void CopyFields(const TypeInfo& info, void* dst, const void* src, const CloneMap& map);
}  // namespace reflect

}  // namespace engine
