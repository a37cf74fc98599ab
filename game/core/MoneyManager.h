// The coin balance, never negative: loaded from the saved "Money" on first use, announced to
// listeners at every change and written back at once.
#pragma once
#include "engine/core/Delegate.h"
#include "game/framework/Singleton.h"

namespace ORVEX::Manager {

class MoneyManager : public Singleton<MoneyManager> {
  friend class Singleton<MoneyManager>;

 public:
  static constexpr const char* MoneyKey = "Money";

  int Money() const { return money; }
  engine::Action<int> onMoneyChange;

  // Calls the listener at once with the current balance, then keeps it.
  void RegistOnMoneyChangeAction(const engine::Delegate<void(int)>& listener);
  // Adds `value` (negative lowers it); spending more than the balance leaves 0.
  void Gain(int value);

 private:
  MoneyManager();
  void SetMoney(int value);

  int money = 0;
};

}  // namespace ORVEX::Manager
