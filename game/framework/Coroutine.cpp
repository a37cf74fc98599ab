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
}

std::shared_ptr<Coroutine> CoroutineManager::Start(engine::Routine ie) {
  auto c = std::make_shared<Coroutine>(std::move(ie));
  c->self_ = c;
  c->prev_ = tail_;
  if (tail_) tail_->next_ = c.get();
  else head_ = c.get();
  tail_ = c.get();
  ++count_;
  return c;
}

void CoroutineManager::Stop(Coroutine* coroutine) {
  if (coroutine) coroutine->toStop_ = true;
}

void CoroutineManager::Unlink(Coroutine* c) {
  if (c->prev_) c->prev_->next_ = c->next_;
  else head_ = c->next_;
  if (c->next_) c->next_->prev_ = c->prev_;
  else tail_ = c->prev_;
  c->prev_ = c->next_ = nullptr;
  --count_;
  c->_routine.Reset();
  c->wait_ = nullptr;
  c->self_.reset();  // may free c when the caller kept no handle
}

void CoroutineManager::UpdateCoroutine() {
  Coroutine* c = head_;
  while (c) {
    // Only the walk unlinks, and Start appends at the tail, so the follower can be read (and its
    // memory fetched) before the tick; for the tail it is read again after it.
    Coroutine* next = c->next_;
    if (next) __builtin_prefetch(next->wait_);
    bool keep;
    if (c->toStop_) {
      keep = false;
    } else if (c->wait_ && !c->wait_->TickInLine()) {
      keep = true;  // still waiting: the common case, kept free of calls beyond the wait itself
    } else {
      // A failure in a step leaves the walk here; that coroutine has ended and goes next frame.
      c->wait_ = nullptr;
      keep = c->Advance();
    }
    if (!next) next = c->next_;
    if (!keep) Unlink(c);
    c = next;
  }
}

CoroutineManager::~CoroutineManager() {
  while (head_) Unlink(head_);
}

}  // namespace ORVEX::Coroutine
