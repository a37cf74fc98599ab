// The scheduler's walk and waits.
#include "game/framework/Coroutine.h"

namespace ORVEX::Coroutine {

// Inlined into the walk: a firing wait costs its tick and the resume, no further call.
[[gnu::always_inline]] inline bool Coroutine::Advance() {
  if (stopped_) return false;
  const engine::YieldValue* v = _routine.Step();
  if (!v) return false;
  // Other engine waits are values like any other here; only our own waits hold a routine back.
  if (v->IsWait() && IWait::IsOurs(*v->wait)) wait_ = static_cast<IWait*>(v->wait);
  return true;
}

bool Coroutine::MoveNext() {
  if (wait_ && !wait_->TickInLine()) return true;
  wait_ = nullptr;
  return Advance();
}

void Coroutine::Stop() {
  // The routine's frame is freed when the scheduler lets go (never while it may be running).
  stopped_ = true;
  wait_ = nullptr;
  if (listed_) CoroutineManager::Instance().stopsAsked_ = true;
}

std::shared_ptr<Coroutine> CoroutineManager::Start(engine::Routine ie) {
  auto c = std::make_shared<Coroutine>(std::move(ie));
  c->self_ = c;
  c->listed_ = true;
  list_.push_back({c.get(), 0});
  ++count_;
  return c;
}

void CoroutineManager::Stop(Coroutine* coroutine) {
  if (!coroutine) return;
  coroutine->toStop_ = true;
  stopsAsked_ = true;
}

void CoroutineManager::Release(Coroutine* c) {
  --count_;
  c->listed_ = false;
  c->_routine.Reset();
  c->wait_ = nullptr;
  c->self_.reset();  // may free c when the caller kept no handle
}

[[gnu::always_inline]] inline std::uint64_t CoroutineManager::Plan(Coroutine& c) const {
  // The same steps as the waits' own ticks, on copies: the walk at which a tick would end the
  // wait is exact, rounding included. A wait its next tick ends is ticked (the common case of
  // waits offered every walk is decided in line, with nothing written).
  IWait& w = *c.wait_;
  if (w.kind_ == IWait::Kind::Seconds) {
    const auto& s = static_cast<const WaitForSeconds&>(w);
    if (!(s.waitTime - Time::deltaTime > 0)) [[likely]]
      return 0;
  } else if (w.kind_ != IWait::Kind::Frames || static_cast<const WaitForFrame&>(w).waitFrame <= 1) {
    return 0;
  }
  return PlanAhead(c);
}

std::uint64_t CoroutineManager::PlanAhead(Coroutine& c) const {
  IWait& w = *c.wait_;
  if (w.kind_ == IWait::Kind::Seconds) {
    const auto& s = static_cast<const WaitForSeconds&>(w);
    float left = s.waitTime;
    for (std::uint32_t n = 1; n <= kPlanTicks; ++n) {
      const float next = left - Time::deltaTime;
      if (!(next > 0)) {
        c.fires_ = true;
        return n > 1 ? walk_ + n : 0;
      }
      if (next == left) return kNever;  // lost in the rounding: no tick ever changes it
      left = next;
    }
    c.fires_ = false;
    c.heldSeconds_ = left;
    return walk_ + kPlanTicks;
  }
  if (w.kind_ == IWait::Kind::Frames) {
    const int frames = static_cast<const WaitForFrame&>(w).waitFrame;
    if (frames <= 1) return 0;
    c.fires_ = static_cast<std::uint32_t>(frames) <= kPlanTicks;
    if (c.fires_) return walk_ + static_cast<std::uint32_t>(frames);
    c.heldFrames_ = frames - static_cast<int>(kPlanTicks);
    return walk_ + kPlanTicks;
  }
  return 0;
}

bool CoroutineManager::EndPlan(Coroutine& c) {
  IWait& w = *c.wait_;
  if (w.kind_ == IWait::Kind::Seconds) {
    auto& s = static_cast<WaitForSeconds&>(w);
    s.waitTime = c.fires_ ? s.saveTime : c.heldSeconds_;  // a firing tick rearms it
  } else {
    static_cast<WaitForFrame&>(w).waitFrame = c.fires_ ? 0 : c.heldFrames_;
  }
  return c.fires_;
}

[[gnu::always_inline]] inline bool CoroutineManager::Turn(Entry& e, std::uint64_t walk) {
  Coroutine* c = e.c;
  if (c->toStop_) return false;
  if (e.due) {
    if (!c->wait_) {
      e.due = 0;  // stopped while planned: goes to Advance, which answers false
    } else if (e.due != walk) {
      return true;
    } else {
      e.due = 0;
      if (!EndPlan(*c)) {
        e.due = Plan(*c);
        return true;
      }
      c->wait_ = nullptr;
    }
  } else if (c->wait_ && !c->wait_->TickInLine()) {
    return true;  // a wait that ends at its next tick, or one of another kind
  }
  c->wait_ = nullptr;
  const bool keep = c->Advance();
  if (keep && c->wait_) e.due = Plan(*c);
  return keep;
}

void CoroutineManager::UpdateCoroutine() {
  const std::uint64_t walk = ++walk_;
  // Stops asked before the walk, or during it by a step, are seen where the walk reaches them.
  const bool stopsBefore = std::exchange(stopsAsked_, false);
  // Index loop: a routine's step may start coroutines, which join at the end and take their
  // first step in this walk. Entries that stay move down over the gaps of those that leave.
  size_t kept = 0, i = 0;
  try {
    for (; i < list_.size(); ++i) {
      Entry e = list_[i];
      // A planned wait not yet due: the common case, which touches nothing but the entry.
      if (e.due > walk && !stopsBefore && !stopsAsked_) {
        list_[kept++] = e;
        continue;
      }
      if (Turn(e, walk)) {
        list_[kept++] = e;
      } else {
        Release(e.c);
      }
    }
  } catch (...) {
    // A failure in a step leaves the walk here; that coroutine has ended (its next Advance
    // answers false) and goes next walk. The rest keep their places.
    list_[i].due = 0;
    for (; i < list_.size(); ++i) list_[kept++] = list_[i];
    list_.resize(kept);
    throw;
  }
  list_.resize(kept);
}

CoroutineManager::~CoroutineManager() {
  for (const Entry& e : list_) Release(e.c);
  list_.clear();
}

}  // namespace ORVEX::Coroutine
