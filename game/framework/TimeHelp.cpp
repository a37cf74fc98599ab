// The timed-action routines and the id table.
#include "game/framework/TimeHelp.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/framework/Coroutine.h"

using ORVEX::Coroutine::CoroutineManager;
using ORVEX::Coroutine::WaitForSeconds;

namespace {
// In the game the table lives for the whole run; each test world starts with an empty one.
const bool g_resetRegistered = (engine::World::AddResetHook([] {
                                  TimeHelp::IDMap.clear();
                                  TimeHelp::IDEndList.clear();
                                  TimeHelp::Temp.clear();
                                  TimeHelp::OnceIDMap.clear();
                                }),
                                true);

// The entry stays in IDMap as false instead of being erased, so the id cannot be handed out again
// until ClearID drops it.
void MarkFinished(int id) { TimeHelp::IDMap[id] = false; }
}  // namespace

void TimeHelp::StartRoutine(engine::Routine r) { CoroutineManager::Instance().Start(std::move(r)); }

// The id goes into IDEndList before CEnd starts, which makes ClearID keep its entry. Otherwise a
// finished id could be given to a new action and this End would wait on that one instead.
void TimeHelp::End(int id, Action EndAction, float wait) {
  IDEndList.push_back(id);
  StartRoutine(CEnd(id, std::move(EndAction), wait));
}

int TimeHelp::DistributeID() {
  ClearID();
  return CheckID(0);
}

// Counts upward from `id` to the first number absent from IDMap and claims it: with 0, 1 and 3
// present, CheckID(0) returns 2. A finished id still in the map counts as taken, which is why
// DistributeID calls ClearID first.
int TimeHelp::CheckID(int id) {
  while (IDMap.count(id)) ++id;
  IDMap[id] = true;
  return id;
}

void TimeHelp::ClearID() {
  for (const auto& [id, running] : IDMap)
    if (!running && std::find(IDEndList.begin(), IDEndList.end(), id) == IDEndList.end()) Temp.push_back(id);
  // Erasing happens in a second pass because removing an entry inside the range-for over IDMap
  // would invalidate its iterator.
  for (int id : Temp) IDMap.erase(id);
  Temp.clear();
}

engine::Routine TimeHelp::CDelay(int id, Action action, float time) {
  WaitForSeconds wait(time);
  co_yield &wait;
  if (action) action();
  MarkFinished(id);
}

// `time` 3 calls the action with 3, 2, 1. A wait follows the last call too, so the id is finished
// only after it; zero or less runs nothing and finishes at once.
engine::Routine TimeHelp::CRepeat(int id, ActionInt action, int time, float wait) {
  WaitForSeconds w(wait);
  while (time > 0) {
    if (action) action(time);
    --time;
    co_yield &w;
  }
  MarkFinished(id);
}

engine::Routine TimeHelp::CRepeat(int id, Action action, Continue cont, float wait) {
  WaitForSeconds w(wait);
  while (cont()) {
    if (action) action();
    co_yield &w;
  }
  MarkFinished(id);
}

engine::Routine TimeHelp::CEnd(int id, Action EndAction, float wait) {
  WaitForSeconds w(wait);
  for (;;) {
    auto it = IDMap.find(id);
    if (it == IDMap.end() || !it->second) break;
    co_yield &w;
  }
  if (EndAction) EndAction();
  // Removes a single occurrence, so another End pending on the same id keeps its own hold. This
  // comes after EndAction, so a timed action started in there cannot be given this id.
  auto it = std::find(IDEndList.begin(), IDEndList.end(), id);
  if (it != IDEndList.end()) IDEndList.erase(it);
}
