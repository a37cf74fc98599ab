// Pooled tweens: each drives 1 to 4 floats of a target object from a start to an end value over
// a duration, and the Tweens system steps them all once per frame (frame step 8).
//
// Tweens live in one dense array in creation order (small plain records, stepped in one pass), and
// callers hold a TweenHandle (slot index + generation) instead of an object. Completion callbacks
// live in a side table with stable addresses and keep captures of up to 56 bytes inline, so
// creating and stepping tweens allocates nothing once the storage has grown.
//
// Rules every tween follows:
//  - Its start values are read when it is created; it first writes on the next step.
//  - Each step it checks its target object; when the target has died it stops silently (no
//    final value, no completion).
//  - It keeps running while its object is inactive (only death stops it).
//  - Time is the scaled frame delta (time scale 0 freezes it) unless SetUnscaledTime is chosen.
//  - When its time reaches the duration (also when one delta overshoots it, and on the first step
//    of a zero-length tween) it writes exactly its end values, runs its completion once, then
//    frees its slot.
//  - Several tweens on one target write in creation order each step, so where they overlap the
//    one created last wins.
//  - A completion may start or kill tweens: tweens started while stepping first step next frame.
//
// Front ends: engine/tween/TransformTweens.h (move, rotate, scale), engine/tween/FloatTweens.h
// (any floats: UI alpha, anchored positions, ...).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"

namespace engine {

// Names one tween. A default handle names none; a handle goes stale when its tween ends.
struct TweenHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 is never used by a live tween

  bool operator==(const TweenHandle&) const = default;
};

// Writes a tween's current values (`values` holds the tween's 1 to 4 floats) into `context`.
// `channel` is the small argument given at creation (an axis, a colour channel, ...).
using TweenApplyFn = void (*)(void* context, int channel, const float* values);
// For tweens that do their own interpolation (rotations): gets the eased progress (exactly 1 on
// the final write) and the 8 floats of data given at creation.
using TweenCurveFn = void (*)(void* context, int channel, float eased, const float* data);

// A completion callable stored in place: captures of up to kInlineSize bytes need no heap; larger
// ones cost one allocation of their own size. It never moves once stored.
class TweenCallback {
 public:
  static constexpr std::size_t kInlineSize = 56;  // an engine::Delegate fits

  TweenCallback() = default;
  TweenCallback(const TweenCallback&) = delete;
  TweenCallback& operator=(const TweenCallback&) = delete;
  ~TweenCallback() { Reset(); }

  template <class F>
  void Emplace(F&& f) {
    using D = std::decay_t<F>;
    static_assert(std::is_invocable_v<D&>, "a completion takes no arguments");
    Reset();
    if constexpr (sizeof(D) <= kInlineSize && alignof(D) <= alignof(std::max_align_t)) {
      ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
      invoke_ = [](void* p) { (*static_cast<D*>(p))(); };
      if constexpr (!std::is_trivially_destructible_v<D>) destroy_ = [](void* p) { static_cast<D*>(p)->~D(); };
    } else {
      D* heap = new D(std::forward<F>(f));
      ::new (static_cast<void*>(buffer_)) D*(heap);
      invoke_ = [](void* p) { (**static_cast<D**>(p))(); };
      destroy_ = [](void* p) { delete *static_cast<D**>(p); };
    }
  }
  void Reset() {
    auto* destroy = destroy_;
    invoke_ = nullptr;
    destroy_ = nullptr;
    if (destroy) destroy(buffer_);
  }
  explicit operator bool() const { return invoke_ != nullptr; }
  void operator()() { invoke_(buffer_); }

 private:
  alignas(std::max_align_t) unsigned char buffer_[kInlineSize];
  void (*invoke_)(void*) = nullptr;
  void (*destroy_)(void*) = nullptr;
};

// Everything a tween needs at creation. Front ends fill it; most code never sees it.
struct TweenDesc {
  Object* target = nullptr;  // required: the tween stops silently once this object dies
  void* context = nullptr;   // passed to the apply function (usually the target itself)
  int channel = 0;
  // Either `apply` (the step interpolates `count` floats from data[0..) to data[4..)) or `curve`
  // (the step passes the eased progress and all 8 floats).
  TweenApplyFn apply = nullptr;
  TweenCurveFn curve = nullptr;
  int count = 1;  // 1 to 4, for `apply`
  float data[8] = {};
  float duration = 0.0f;  // seconds; 0 completes on the next step
  Ease ease = kDefaultEase;
  bool unscaledTime = false;
};

class Tweens final : public WorldSystem {
 public:
  static Tweens& Instance();

  // Starts a tween (and attaches this system to the current world if it is not attached yet).
  // Returns a none handle, with an error logged, for a missing target or apply function or a
  // count outside 1..4.
  TweenHandle Start(const TweenDesc& desc);

  // Stops a running tween where it is, without its end value or completion. False when the handle
  // names no running tween (already finished, killed, or in its own completion).
  bool Kill(TweenHandle h);
  // Kills every running tween on `target`; returns how many.
  int KillTarget(const Object& target);
  // True while the tween will still write values: not finished, not killed, target alive.
  bool IsActive(TweenHandle h) const;
  int ActiveCount() const { return running_; }

  // Options of a running tween (ignored for a handle that names none). Meant for right after
  // creation; changing them later takes effect from the next step.
  void SetEase(TweenHandle h, Ease ease);
  void SetUnscaledTime(TweenHandle h, bool unscaled);
  // Replaces the completion. Dropped (never run) when the handle names no running tween.
  template <class F>
  void SetOnComplete(TweenHandle h, F&& f) {
    if (!RunningSlot(h)) return;
    TweenCallback& done = CallbackAt(h.index);
    done.Reset();                    // a replaced completion's destructor may kill or start tweens,
    if (!RunningSlot(h)) return;     // so look again before storing into the slot
    done.Emplace(std::forward<F>(f));
    slots_[h.index].hasDone = true;
  }

  // Advances every tween that existed when the call began. The engine's frame calls it from OnTweens (a session's frame calls it itself) with
  // Time::DeltaTime() and Time::UnscaledDeltaTime(); tests and benchmarks may call it directly.
  void Step(float scaledDelta, float unscaledDelta);
  // Grows storage for `count` tweens so creating that many does not allocate.
  void Reserve(std::size_t count);
  // Drops every tween without completing it (world reset). Storage is kept.
  void Clear();

  void OnTweens(World& world) override;

 private:
  Tweens();

  enum : std::uint8_t { kFree = 0, kRunning = 1, kCompleting = 2 };
  enum : std::uint8_t { kDead = 1, kUnscaled = 2, kCurve = 4 };

  // Hot record, stepped in one linear pass; trivially copyable so compaction is a plain copy.
  struct Record {
    float data[8];  // from[4], to[4] for value tweens; curve data otherwise
    float elapsed;
    float duration;
    float invDuration;
    std::uint32_t targetIndex;
    std::uint32_t targetGeneration;
    std::uint32_t slot;
    void* context;
    union {
      TweenApplyFn apply;
      TweenCurveFn curve;
    };
    std::int32_t channel;
    std::uint8_t count;
    Ease ease;
    std::uint8_t flags;
  };
  // Per handle: small and trivially copyable, so the table grows like any vector.
  struct Slot {
    std::uint32_t generation = 1;
    std::uint32_t densePos = 0;  // where the record is in records_
    std::uint8_t state = kFree;
    bool hasDone = false;
  };
  // Completions sit in pages of their own that never move: one runs in place while it starts
  // tweens that grow the tables, and slots without one never touch this memory.
  static constexpr std::uint32_t kPageBits = 10;
  static constexpr std::uint32_t kPageSize = 1u << kPageBits;

  TweenCallback& CallbackAt(std::uint32_t i) const { return pages_[i >> kPageBits][i & (kPageSize - 1)]; }
  const Slot* RunningSlot(TweenHandle h) const;
  std::uint32_t AcquireSlot();
  void ReleaseSlot(std::uint32_t index);  // invalidates handles, destroys the completion unrun
  void Finish(std::size_t pos);           // completion of the record at `pos`, then free
  void ApplyFailed(std::size_t pos, const char* what);  // logs and kills the tween at `pos`

  std::vector<Record> records_;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<TweenCallback[]>> pages_;
  std::vector<std::uint32_t> free_;
  int running_ = 0;
  bool stepping_ = false;
  bool clearedInStep_ = false;
  World* attached_ = nullptr;
};

// Returned by every front end: the tween has already started, and this is a thin view over its
// slot for setting options in a chain, so no tween can be left unstarted:
//   engine::TweenHandle h = engine::tween::Move(t, target, 0.5f)
//                               .SetEase(engine::Ease::OutBack)
//                               .OnComplete([this] { Arrived(); });
// Options set after the tween has ended are ignored.
class TweenBuilder {
 public:
  TweenBuilder() = default;
  explicit TweenBuilder(TweenHandle h) : handle_(h) {}

  TweenBuilder& SetEase(engine::Ease ease) {
    Tweens::Instance().SetEase(handle_, ease);
    return *this;
  }
  TweenBuilder& Ease(engine::Ease ease) { return SetEase(ease); }  // short form of SetEase
  // Runs once after the final values are written (not when killed or when the target dies).
  template <class F>
  TweenBuilder& OnComplete(F&& f) {
    Tweens::Instance().SetOnComplete(handle_, std::forward<F>(f));
    return *this;
  }
  // Runs on real time, unaffected by the time scale (pause menus).
  TweenBuilder& SetUnscaledTime(bool unscaled = true) {
    Tweens::Instance().SetUnscaledTime(handle_, unscaled);
    return *this;
  }

  TweenHandle Handle() const { return handle_; }
  operator TweenHandle() const { return handle_; }  // NOLINT: the builder stands for its tween
  bool IsActive() const { return Tweens::Instance().IsActive(handle_); }
  bool Kill() const { return Tweens::Instance().Kill(handle_); }

 private:
  TweenHandle handle_;
};

}  // namespace engine
