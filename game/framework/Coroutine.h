// The framework's own scheduler of resumable routines, stepped once per frame by the frame
// dispatcher (UpdateManager) before the objects of the frame phase. Routines are engine::Routine
// coroutines; they wait only on IWait values, which count a fixed 0.02 s per frame whatever the
// frame time.
//
//   engine::Routine Blink() {
//     ORVEX::Coroutine::WaitForSeconds wait(0.5f);
//     for (;;) { Toggle(); co_yield &wait; }
//   }
//   auto co = ORVEX::Coroutine::CoroutineManager::Instance().Start(Blink());
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "game/framework/Singleton.h"

namespace ORVEX::Coroutine {

// The scheduler's fixed step.
struct Time {
  static constexpr float deltaTime = 0.02f;  // seconds per tick
  static constexpr int deltaMilTime = 20;    // the same in milliseconds
};

// A wait the scheduler ticks once per frame while a routine offers it; true means it is over.
class IWait : public engine::Wait {
 public:
  IWait() : engine::Wait(&kFamily) {}
  bool Tick() override = 0;
  // Tells our waits from other engine waits (which the scheduler treats as plain values).
  static bool IsOurs(const engine::Wait& w) { return w.Family() == &kFamily; }
  // The scheduler's tick: the two waits below are ticked in line, by their kind, without a
  // virtual call (the walk spends most of its time here); any other wait through Tick().
  inline bool TickInLine();

 protected:
  enum class Kind : unsigned char { Other, Seconds, Frames };
  explicit IWait(Kind kind) : engine::Wait(&kFamily), kind_(kind) {}

 private:
  // The scheduler plans the two counted waits ahead instead of ticking them (see Coroutine).
  friend class CoroutineManager;
  static constexpr char kFamily = 0;
  Kind kind_ = Kind::Other;
};

// Counts down 0.02 s per tick and rearms itself when it fires, so one object can be offered again
// and again for repeated waits of the same length. Final: the scheduler ticks it by its kind.
class WaitForSeconds final : public IWait {
 public:
  explicit WaitForSeconds(float time) : IWait(Kind::Seconds), waitTime(time), saveTime(time) {}
  bool Tick() override {
    waitTime -= Time::deltaTime;
    if (waitTime > 0) return false;
    waitTime = saveTime;
    return true;
  }

  float waitTime;  // still to wait
  float saveTime;  // the full wait
};

// Counts frames; not rearmed. Final: the scheduler ticks it by its kind.
class WaitForFrame final : public IWait {
 public:
  explicit WaitForFrame(int frame) : IWait(Kind::Frames), waitFrame(frame) {}
  bool Tick() override {
    --waitFrame;
    return waitFrame < 1;
  }

  int waitFrame;
};

bool IWait::TickInLine() {
  switch (kind_) {
    case Kind::Seconds: return static_cast<WaitForSeconds*>(this)->WaitForSeconds::Tick();
    case Kind::Frames: return static_cast<WaitForFrame*>(this)->WaitForFrame::Tick();
    case Kind::Other: break;
  }
  return Tick();
}

class CoroutineManager;

// One running routine.
class Coroutine {
 public:
  explicit Coroutine(engine::Routine routine) : _routine(std::move(routine)) {}
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;

  // One tick: false once the routine has ended or was stopped.
  bool MoveNext();
  // Drops the routine; the next tick answers false and the scheduler lets go of it.
  void Stop();
  bool Stopped() const { return stopped_; }

 private:
  friend class CoroutineManager;
  // Advances the routine once and looks at what it offers.
  bool Advance();

  engine::Routine _routine;
  // The offered value, looked at once per advance: only IWait values make the routine wait.
  // Cleared by Stop, so a stopped coroutine goes straight to Advance, which answers false.
  IWait* wait_ = nullptr;
  bool stopped_ = false;
  // Membership in the manager's stop list: the walk unlinks the coroutine without ticking it.
  bool toStop_ = false;
  // In the manager's list; `self_` keeps the coroutine alive while listed, so a handle the
  // caller keeps stays valid after the routine has ended.
  bool listed_ = false;
  // Where a planned wait stands at its entry's due walk (see CoroutineManager::Entry): ended by
  // that walk's tick (`fires_`), or still running and holding `held*_`, to be planned on.
  bool fires_ = false;
  float heldSeconds_ = 0.0f;
  int heldFrames_ = 0;
  std::shared_ptr<Coroutine> self_;
};

class CoroutineManager : public ORVEX::Manager::Singleton<CoroutineManager> {
  friend class ORVEX::Manager::Singleton<CoroutineManager>;

 public:
  // Appends the routine at the end of the list; its first step runs in the next walk (in this one
  // when called from inside a routine's step). The handle may be kept and given to Stop.
  std::shared_ptr<Coroutine> Start(engine::Routine ie);
  // The walk unlinks the coroutine when it next reaches it, without advancing it again. Stopping
  // an ended coroutine, or one twice, does nothing more.
  void Stop(Coroutine* coroutine);
  void Stop(const std::shared_ptr<Coroutine>& coroutine) { Stop(coroutine.get()); }
  // A routine is not a handle of the scheduler: nothing can be found from it, so nothing happens.
  void Stop(const engine::Routine& ie) {}

  // The walk: every listed coroutine gets one tick, in the order of Start. Allocates nothing.
  void UpdateCoroutine();

  size_t Count() const { return count_; }

 private:
  friend class Coroutine;
  CoroutineManager() = default;
  ~CoroutineManager();

  // A listed coroutine and the walk at which it needs looking at. A counted wait (seconds or
  // frames) is planned when it is offered: `due` is the walk whose tick ends it, or the end of
  // the plan; until then the walk passes the entry by without touching the coroutine or its
  // wait, whose fields are brought to what the ticks would have left at that walk. 0: looked at
  // every walk (no wait, a wait that ends at its next tick, or one of another kind); kNever: a
  // wait no tick changes.
  struct Entry {
    Coroutine* c;
    std::uint64_t due;
  };
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};
  static constexpr std::uint32_t kPlanTicks = 4096;

  // Lets go of a coroutine the walk drops.
  void Release(Coroutine* c);
  // The walk at which the wait `c` offers now needs looking at (at most kPlanTicks ahead).
  std::uint64_t Plan(Coroutine& c) const;
  std::uint64_t PlanAhead(Coroutine& c) const;  // Plan's count for a wait its next tick does not end
  // At its due walk: the wait gets the state its ticks would have left; true when they end it.
  static bool EndPlan(Coroutine& c);
  // One coroutine's turn in the walk; false when it leaves the list.
  bool Turn(Entry& e, std::uint64_t walk);

  // In Start order; the walk closes the gaps of those that leave as it goes.
  std::vector<Entry> list_;
  size_t count_ = 0;
  std::uint64_t walk_ = 0;      // walks so far (the current one's number while it runs)
  bool stopsAsked_ = false;     // a Stop since the last walk began: planned entries are looked at
};

}  // namespace ORVEX::Coroutine
