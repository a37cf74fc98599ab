// Resumable routines: C++ coroutines that suspend with a current value (nothing, a wait, another
// routine, or some other value). Both the game's scheduler and the engine's per-component
// routines advance them one step at a time.
#pragma once
#include <cstddef>
#include <exception>
#include <utility>

#include "engine/core/CoroutineCompat.h"

namespace engine {

// Frames of routines: a size class (16-byte steps up to 4 KiB; larger frames go to the heap as
// usual) can be asked to keep frames that end, up to a count, for the next routines of that size,
// so routines started during play allocate nothing (Routine::KeepFrames, then making routines
// that are never stepped and dropping them fills the list). Classes not asked keep nothing.
// Per thread; frames come back first in, first out.
namespace routine_frames {
void* Allocate(std::size_t size);
void Free(void* frame, std::size_t size) noexcept;
// The size of the frame allocated last on this thread (a new routine's own).
std::size_t LastSize();
// Lets the size class of `frameSize` keep up to `count` frames.
void Keep(std::size_t frameSize, std::size_t count);
}  // namespace routine_frames

// A wait that a scheduler ticks once per frame while a routine offers it; true means it is over.
// A scheduler that only honours waits of its own family recognises them by `Family()`, the
// address of a tag its wait base passes in, without run-time type information.
class Wait {
 public:
  Wait() = default;
  virtual ~Wait() = default;
  virtual bool Tick() = 0;
  const void* Family() const { return family_; }

 protected:
  explicit Wait(const void* family) : family_(family) {}

 private:
  const void* family_ = nullptr;
};

class Routine;

// What a suspended routine offers.
struct YieldValue {
  enum class Kind { Nothing, Wait, Routine, Other };
  Kind kind = Kind::Nothing;
  Wait* wait = nullptr;           // Kind::Wait
  const void* other = nullptr;    // Kind::Routine / Kind::Other: identity only

  bool IsWait() const { return kind == Kind::Wait && wait != nullptr; }
};

// Marker for "suspend offering a value that is not a wait" (any value, for identity only).
struct OtherValue {
  const void* value = nullptr;
};

class Routine {
 public:
  struct promise_type {
    YieldValue current;
    std::exception_ptr failure;

    static void* operator new(std::size_t size) { return routine_frames::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { routine_frames::Free(frame, size); }
    std::size_t frameSize = routine_frames::LastSize();  // read as the promise is made, after its frame

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }

    // `co_yield nullptr;` offers nothing: continue next frame.
    co::suspend_always yield_value(std::nullptr_t) {
      current = {};
      return {};
    }
    // `co_yield &wait;` offers a wait that lives in the routine's frame.
    co::suspend_always yield_value(Wait* w) {
      current = {YieldValue::Kind::Wait, w, nullptr};
      return {};
    }
    co::suspend_always yield_value(Wait& w) { return yield_value(&w); }
    // Offering another routine does not run it (only its identity is kept).
    co::suspend_always yield_value(const Routine& r) {
      current = {YieldValue::Kind::Routine, nullptr, &r};
      return {};
    }
    co::suspend_always yield_value(OtherValue v) {
      current = {YieldValue::Kind::Other, nullptr, v.value};
      return {};
    }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }

  // Runs to the next suspension point; true when it suspended there, false when it ended.
  // A failure raised inside the routine is raised again here.
  bool Advance() { return Step() != nullptr; }

  // Advance for a scheduler: runs to the next suspension point and returns the value offered
  // there, or nullptr when the routine has ended. The failure check reads the pointer in place
  // (no copy, so no reference count touched on the common path).
  const YieldValue* Step() {
    if (Done()) return nullptr;
    handle_.resume();
    promise_type& p = handle_.promise();
    if (p.failure) [[unlikely]]
      std::rethrow_exception(std::exchange(p.failure, nullptr));
    return handle_.done() ? nullptr : &p.current;
  }

  // The value offered at the latest suspension (nothing before the first advance).
  const YieldValue& Current() const {
    static const YieldValue kNothing{};
    return handle_ && !handle_.done() ? handle_.promise().current : kNothing;
  }

  // Lets frames of this routine's size be kept, up to `count`, once routines of that size end.
  void KeepFrames(std::size_t count) const {
    if (handle_) routine_frames::Keep(handle_.promise().frameSize, count);
  }

  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = nullptr;
  }

 private:
  Handle handle_{};
};

}  // namespace engine
