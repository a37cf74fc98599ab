// The game state machine: other parts register actions for a state, and Switch(state) runs the
// actions of the new state, in registration order, and then makes it current. The machine knows
// nothing of what a state means.
#pragma once
#include <map>

#include "engine/core/Delegate.h"
#include "game/core/GameState.h"
#include "game/framework/MonoSingleton.h"

namespace ORVEX::Manager {

class GameManager : public MonoSingleton<GameManager> {
 public:
  using StateAction = engine::Delegate<void()>;

  // The current state. Only Switch changes it in the game.
  GameState state = GameState::None;
  // The state that was current before the latest switch.
  GameState lastState() const { return lastState_; }

  // Runs the actions of `next` while `state` still holds the state being left, then records the
  // switch. Fail while Ready is ignored entirely. A failing action stops the rest and leaves both
  // states as they were.
  void Switch(GameState next);
  // Appends `action` to the state's actions (registered twice, it runs twice). Never calls it now.
  void RegistStateAction(GameState s, const StateAction& action);
  // Room for `more` registrations for the state, so registering them later (in play) allocates
  // nothing.
  void ReserveStateActions(GameState s, size_t more) { StateActionMap[s].Reserve(more); }
  // Removes the last registration of `action` for the state; the state's entry stays.
  void RemoveStateAction(GameState s, const StateAction& action);

  size_t ActionCount(GameState s) const;

 protected:
  // The start-up sequence: builds the UI, starts the ordered resource loading and scales the
  // matchable UI down on near-square screens. The frame dispatcher must have started before (the
  // settings panel registers with it while the UI is built).
  void OnStart() override;

 private:
  GameState lastState_ = GameState::None;
  std::map<GameState, engine::Action<>> StateActionMap;
};

}  // namespace ORVEX::Manager
