// Developer keys: the scene data binds keys to special actions (switching the game state,
// granting coins); each key pressed runs the actions registered for its binding.
#pragma once
#include <map>
#include <vector>

#include "engine/core/Delegate.h"
#include "game/framework/MonoSingleton.h"

enum class SpecialAction : std::int32_t {
  None = 0,
  SwitchReady = 1,
  SwitchPlay = 2,
  SwitchPause = 3,
  SwitchFail = 4,
  SwitchComplete = 5,
  GetMoney = 6,
};

// One key binding of the scene data; `key` uses engine::keys codes (F1 is 290).
struct KeyboardActionMap {
  int key = 0;
  SpecialAction specialAction = SpecialAction::None;
};

namespace ORVEX::Manager {

class KeyboardManager : public MonoSingleton<KeyboardManager> {
 public:
  // The key bindings, from the scene data; a key bound twice uses its first row.
  std::vector<KeyboardActionMap> registKeyAction;

  // Adds an action to a special action; several run in registration order.
  void RegistSpecialAction(SpecialAction specialAction, const engine::Delegate<void()>& action);
  // The special action of the first row bound to `key` (logged in green as "运行{name}事件");
  // false and None when the key is not bound.
  bool GetSpecialAction(int key, SpecialAction& specialAction);

 protected:
  // Registers the state switches and the coin grant.
  void OnStart() override;
  void OnKeyEvent(const engine::KeyEvent& e) override;

 private:
  std::map<SpecialAction, engine::Action<>> specialActionMap;
};

}  // namespace ORVEX::Manager
