// The current level number, from 0: loaded from the saved "Level" on first use, announced to
// listeners at every change and written back at once.
#pragma once
#include "engine/core/Delegate.h"
#include "game/framework/Singleton.h"

namespace ORVEX::Manager {

class LevelManager : public Singleton<LevelManager> {
  friend class Singleton<LevelManager>;

 public:
  static constexpr const char* LevelKey = "Level";

  int Level() const { return level; }
  // Listeners of the new level, in registration order.
  engine::Action<int> onLevelChange;

  // Calls the listener at once with the current level, then keeps it.
  void RegistOnLevelChangeAction(const engine::Delegate<void(int)>& listener);
  void NextLevel();
  // One level back; nothing at level 0.
  void LastLevel();

 private:
  LevelManager();
  void SetLevel(int value);

  int level = 0;
};

}  // namespace ORVEX::Manager
