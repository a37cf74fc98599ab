// Level and balance: each change is announced first and saved after, reading the value again so
// a listener's own change is what gets stored.
#include <climits>
#include <string>

#include "game/core/LevelManager.h"
#include "game/core/MoneyManager.h"
#include "game/core/PendingWin.h"
#include "game/core/SaveExtend.h"
#include "game/framework/Extend.h"

namespace ORVEX::Manager {

namespace {
int SaturatingSum(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}
}  // namespace

int PendingWin::AwardFor(int level) {
  const long long award = static_cast<long long>(level) * 50 + 50;
  return award > INT_MAX ? INT_MAX : static_cast<int>(award);
}

void PendingWin::Record(int level) { SaveExtend::Save(Key, level); }

void PendingWin::Clear() { SaveExtend::DeleteKey(Key); }

// Works on the store itself, before either manager has read its value, so whichever manager is
// made first settles it and both then load the settled values.
void PendingWin::Settle() {
  if (!SaveExtend::Exist(Key)) return;
  const int won = SaveExtend::GetInt(Key, -1);
  if (won < 0) {
    // Reported and the file kept aside as for any saved value out of range, then dropped: a win
    // of no level pays nothing.
    SaveExtend::GetIntInRange(Key, -1, 0, INT_MAX);
    Clear();
    Extend::Warn("progress: the pending win is out of range and was cleared without paying");
    return;
  }
  Clear();
  const int level = SaveExtend::GetIntInRange(LevelManager::LevelKey, 0, 0, INT_MAX);
  if (won != level) return;  // stale: the saved level has moved on since
  const int award = AwardFor(won);
  const int money = SaveExtend::GetIntInRange(MoneyManager::MoneyKey, 0, 0, INT_MAX);
  SaveExtend::Save(LevelManager::LevelKey, LevelToShow(level, won));
  SaveExtend::Save(MoneyManager::MoneyKey, SaturatingSum(money, award));
  Extend::Log("progress: level " + std::to_string(static_cast<long long>(won) + 1) +
              " was won before its coins landed; paid " + std::to_string(award) + " coins");
}

LevelManager::LevelManager() {
  PendingWin::Settle();
  level = SaveExtend::GetIntInRange(LevelKey, 0, 0, INT_MAX);
}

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

MoneyManager::MoneyManager() {
  PendingWin::Settle();
  money = SaveExtend::GetIntInRange(MoneyKey, 0, 0, INT_MAX);
}

void MoneyManager::RegistOnMoneyChangeAction(const engine::Delegate<void(int)>& listener) {
  if (listener) listener(money);
  onMoneyChange.Add(listener);
}

void MoneyManager::Gain(int value) { SetMoney(SaturatingSum(money, value)); }

void MoneyManager::SetMoney(int value) {
  money = value < 0 ? 0 : value;
  if (!onMoneyChange.Empty()) onMoneyChange.Invoke(money);
  SaveExtend::Save(MoneyKey, money);
}

}  // namespace ORVEX::Manager
