// Timed actions on the framework's scheduler: run an action after a wait, repeat it a number of
// times or while a predicate holds, run a second action once a timed one has finished, or run an
// action only the first time it is ever offered. Each timed action has a small integer id; ids
// are handed out smallest-free-first and finished ids are released lazily, at the next hand-out.
//
// `com` names the component on whose behalf an action runs; every routine runs on
// ORVEX::Coroutine::CoroutineManager whatever it is.
#pragma once
#include <concepts>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Routine.h"

class TimeHelp {
 public:
  using Action = engine::Delegate<void()>;
  using ActionInt = engine::Delegate<void(int)>;
  // Asked before each run of a conditional repeat: true goes on.
  using Continue = std::function<bool()>;

  // Runs `action` once, `time` seconds (counted in 0.02 s frames) after the routine's first step.
  template <class T>
  static int Delay(T* com, Action action, float time = 0) {
    const int id = DistributeID();
    StartRoutine(CDelay(id, std::move(action), time));
    return id;
  }
  // Runs `action(time)`, `action(time - 1)`, ..., `action(1)`, the first at once, then one `wait`
  // apart.
  template <class T>
  static int Repeat(T* com, ActionInt action, int time = 1, float wait = 0) {
    const int id = DistributeID();
    StartRoutine(CRepeat(id, std::move(action), time, wait));
    return id;
  }
  // Runs `action` while `cont` answers true (asked before every run, the first time at once).
  template <class T>
  static int Repeat(T* com, Action action, Continue cont, float wait = 0) {
    const int id = DistributeID();
    StartRoutine(CRepeat(id, std::move(action), std::move(cont), wait));
    return id;
  }
  // A fixed answer: true repeats for as long as the program runs, false never runs the action.
  template <class T, class B>
    requires std::same_as<B, bool>
  static int Repeat(T* com, Action action, B cont, float wait = 0) {
    return Repeat(com, std::move(action), Continue([cont] { return cont; }), wait);
  }
  // Runs `EndAction` once the timed action `id` has finished (checked every `wait`); it does not
  // stop that action. An id that is not in use counts as finished.
  static void End(int id, Action EndAction, float wait = 0);
  // Runs `action` now unless it has run through Once before (same function on the same object).
  template <class T>
  static T* Once(T* com, const Action& action) {
    if (!OnceIDMap.insert({action.Target(), action.Key()}).second) return com;
    if (action) action();
    return com;
  }

  static int DistributeID();
  static int CheckID(int id);
  static void ClearID();

  static engine::Routine CDelay(int id, Action action, float time);
  static engine::Routine CRepeat(int id, ActionInt action, int time, float wait);
  static engine::Routine CRepeat(int id, Action action, Continue cont, float wait);
  static engine::Routine CEnd(int id, Action EndAction, float wait);

  // id -> true while running, false once finished (until released).
  static inline std::map<int, bool> IDMap;
  // Ids that a pending End waits on, once per End.
  static inline std::vector<int> IDEndList;
  static inline std::vector<int> Temp;
  // Actions that have run through Once, by (object, function).
  static inline std::set<std::pair<const void*, const void*>> OnceIDMap;

 private:
  static void StartRoutine(engine::Routine r);
};
