// Named operations that data can call: a timeline ends by sending its signal name with a target
// object, and the game registers what that name does ("GlobalScene.EndExplode", ...).
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;

class Signals {
 public:
  using Operation = std::function<void(SceneObject& target)>;

  // Registering a name again replaces its operation.
  static void Register(std::string name, Operation op);
  static bool Unregister(std::string_view name);
  static bool Has(std::string_view name);
  // Runs the operation; false (and a warning) when no operation has that name.
  static bool Send(std::string_view name, SceneObject& target);
};

}  // namespace engine
