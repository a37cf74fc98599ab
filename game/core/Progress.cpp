// Level and balance: each change is announced first and saved after, reading the value again so
// a listener's own change is what gets stored.
#include <climits>

#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/core/SaveExtend.h"

namespace ORVEX::Manager {

LevelManager::LevelManager() : level(SaveExtend::GetIntInRange(LevelKey, 0, 0, INT_MAX)) {}

void LevelManager::RegistOnLevelChangeAction(const engine::Delegate<void(int)>& listener) {
  if (listener) listener(level);
  onLevelChange.Add(listener);
}

// Saturating, so a level or balance at the edge of int never wraps round.
void LevelManager::NextLevel() { SetLevel(level == INT_MAX ? level : level + 1); }

void LevelManager::LastLevel() {
  if (level != 0) SetLevel(level - 1);
}

void LevelManager::SetLevel(int value) {
  level = value;
  if (!onLevelChange.Empty()) onLevelChange.Invoke(value);
  SaveExtend::Save(LevelKey, level);
}

MoneyManager::MoneyManager() : money(SaveExtend::GetIntInRange(MoneyKey, 0, 0, INT_MAX)) {}

void MoneyManager::RegistOnMoneyChangeAction(const engine::Delegate<void(int)>& listener) {
  if (listener) listener(money);
  onMoneyChange.Add(listener);
}

void MoneyManager::Gain(int value) {
  const long long sum = static_cast<long long>(money) + value;
  SetMoney(sum > INT_MAX ? INT_MAX : static_cast<int>(sum));
}

void MoneyManager::SetMoney(int value) {
  money = value < 0 ? 0 : value;
  if (!onMoneyChange.Empty()) onMoneyChange.Invoke(money);
  SaveExtend::Save(MoneyKey, money);
}

}  // namespace ORVEX::Manager
