// The tween system: slot handles, the dense creation-ordered records and the per-frame step.
#include "engine/tween/Tweens.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/EaseCurves.h"

namespace engine {

Tweens& Tweens::Instance() {
  // Never destroyed: a world ending during static destruction may still run the reset hook.
  static Tweens* instance = new Tweens();
  return *instance;
}

Tweens::Tweens() {
  World::AddResetHook([this] { Clear(); });
}

// ---- slots -----------------------------------------------------------------------------------

std::uint32_t Tweens::AcquireSlot() {
  if (!free_.empty()) {
    const std::uint32_t i = free_.back();
    free_.pop_back();
    return i;
  }
  const auto i = static_cast<std::uint32_t>(slots_.size());
  if (i == pages_.size() * kPageSize) pages_.push_back(std::make_unique<TweenCallback[]>(kPageSize));
  slots_.emplace_back();
  return i;
}

void Tweens::ReleaseSlot(std::uint32_t index) {
  Slot& s = slots_[index];
  if (s.state == kRunning) --running_;
  // Handles go stale before the completion's captures are destroyed, and the slot only becomes
  // reusable afterwards, so a destructor that touches tweens sees a consistent table.
  s.state = kFree;
  if (++s.generation == 0) s.generation = 1;
  const bool hadDone = s.hasDone;
  s.hasDone = false;
  if (hadDone) CallbackAt(index).Reset();
  free_.push_back(index);
}

const Tweens::Slot* Tweens::RunningSlot(TweenHandle h) const {
  if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[h.index];
  return s.generation == h.generation && s.state == kRunning ? &s : nullptr;
}

void Tweens::Reserve(std::size_t count) {
  records_.reserve(count);
  slots_.reserve(count);
  free_.reserve(count);
  while (pages_.size() * kPageSize < count) pages_.push_back(std::make_unique<TweenCallback[]>(kPageSize));
}

// ---- public operations -----------------------------------------------------------------------

TweenHandle Tweens::Start(const TweenDesc& d) {
  if (!d.target || (!d.apply && !d.curve) || (d.apply && (d.count < 1 || d.count > 4))) {
    Log::Error(!d.target ? "tween without a target object was not started"
                         : "tween without a valid apply function was not started");
    return {};
  }
  if (World* w = World::Current(); w && w != attached_) {
    w->AddSystem(this);
    attached_ = w;
  }
  float duration = d.duration;
  if (!std::isfinite(duration)) {
    Log::Warn("tween with a duration that is not a number completes at once");
    duration = 0.0f;
  }
  if (duration < 0.0f) duration = 0.0f;

  const std::uint32_t index = AcquireSlot();
  Slot& s = slots_[index];
  s.state = kRunning;
  s.densePos = static_cast<std::uint32_t>(records_.size());
  ++running_;

  // Filled in place: a record built on the stack and copied in stalls on store forwarding.
  Record& r = records_.emplace_back();
  for (int i = 0; i < 8; ++i) r.data[i] = d.data[i];
  r.elapsed = 0.0f;
  r.duration = duration;
  r.invDuration = duration > 0.0f ? 1.0f / duration : 0.0f;
  r.targetIndex = d.target->HandleIndex();
  r.targetGeneration = d.target->HandleGeneration();
  r.slot = index;
  r.context = d.context;
  r.channel = d.channel;
  r.ease = d.ease;
  r.flags = d.unscaledTime ? kUnscaled : 0;
  if (d.apply) {
    r.apply = d.apply;
    r.count = static_cast<std::uint8_t>(d.count);
  } else {
    r.curve = d.curve;
    r.count = 0;
    r.flags |= kCurve;
  }
  return {index, s.generation};
}

bool Tweens::Kill(TweenHandle h) {
  const Slot* s = RunningSlot(h);
  if (!s) return false;
  records_[s->densePos].flags |= kDead;
  ReleaseSlot(h.index);
  return true;
}

int Tweens::KillTarget(const Object& target) {
  const std::uint32_t index = target.HandleIndex(), generation = target.HandleGeneration();
  int killed = 0;
  // Index loop: a destroyed completion may start tweens and grow the array.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    if ((r.flags & kDead) || r.targetIndex != index || r.targetGeneration != generation) continue;
    if (Kill(TweenHandle{r.slot, slots_[r.slot].generation})) ++killed;
  }
  return killed;
}

bool Tweens::IsActive(TweenHandle h) const {
  const Slot* s = RunningSlot(h);
  if (!s) return false;
  const Record& r = records_[s->densePos];
  return detail::ResolveHandle(r.targetIndex, r.targetGeneration) != nullptr;
}

void Tweens::SetEase(TweenHandle h, Ease ease) {
  if (const Slot* s = RunningSlot(h)) records_[s->densePos].ease = ease;
}

void Tweens::SetUnscaledTime(TweenHandle h, bool unscaled) {
  if (const Slot* s = RunningSlot(h)) {
    std::uint8_t& f = records_[s->densePos].flags;
    f = unscaled ? (f | kUnscaled) : (f & ~kUnscaled);
  }
}

void Tweens::Clear() {
  for (Record& r : records_) {
    if (r.flags & kDead) continue;
    r.flags |= kDead;
    if (slots_[r.slot].state != kFree) ReleaseSlot(r.slot);
  }
  records_.clear();
  running_ = 0;
  attached_ = nullptr;
  clearedInStep_ = stepping_;
}

void Tweens::OnTweens(World&) { Step(Time::DeltaTime(), Time::UnscaledDeltaTime()); }

// ---- stepping --------------------------------------------------------------------------------

void Tweens::ApplyFailed(std::size_t pos, const char* what) {
  Log::Error(std::string("failure in tween apply: ") + what);
  if (pos < records_.size() && !(records_[pos].flags & kDead)) {
    const std::uint32_t slot = records_[pos].slot;
    Kill(TweenHandle{slot, slots_[slot].generation});
  }
}

void Tweens::Finish(std::size_t pos) {
  Record& r = records_[pos];
  r.flags |= kDead;  // the record's place is taken by the next survivor
  const std::uint32_t index = r.slot;
  slots_[index].state = kCompleting;
  --running_;
  if (slots_[index].hasDone) {
    TweenCallback& done = CallbackAt(index);  // pages never move: safe while it starts tweens
    try {
      done();
    } catch (const std::exception& e) {
      Log::Error(std::string("failure in tween completion: ") + e.what());
    }
  }
  ReleaseSlot(index);
}

void Tweens::Step(float scaledDelta, float unscaledDelta) {
  if (stepping_) return;  // a completion that ticks the world does not step tweens twice
  stepping_ = true;
  clearedInStep_ = false;
  // Survivors are compacted towards the front in the same pass, keeping creation order. Records
  // appended by callbacks (index >= n) wait for the next frame. External code (apply functions,
  // completions) may grow the array, so records are re-read by index after every call out.
  const std::size_t n = records_.size();
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Record& cur = records_[i];
    if (cur.flags & kDead) continue;
    if (!detail::ResolveHandle(cur.targetIndex, cur.targetGeneration)) {
      cur.flags |= kDead;
      ReleaseSlot(cur.slot);
      continue;
    }
    cur.elapsed += (cur.flags & kUnscaled) ? unscaledDelta : scaledDelta;
    const bool finished = cur.elapsed >= cur.duration;
    if (w != i) {
      records_[w] = cur;
      cur.flags |= kDead;  // the old copy must not be found by KillTarget during callbacks
      slots_[records_[w].slot].densePos = static_cast<std::uint32_t>(w);
    }
    const Record& r = records_[w];
    float eased = 1.0f;
    float values[4];
    const float* out = r.data + 4;  // a finished tween writes exactly its end values
    if (!finished) {
      eased = detail::EvaluateEase(r.ease, r.elapsed * r.invDuration);
      for (int k = 0; k < 4; ++k) values[k] = r.data[k] + (r.data[4 + k] - r.data[k]) * eased;
      out = values;
    }
    try {
      if (r.flags & kCurve)
        r.curve(r.context, r.channel, eased, r.data);
      else
        r.apply(r.context, r.channel, out);
    } catch (const std::exception& e) {
      ApplyFailed(w, e.what());
    }
    // Apply functions are outside code: they may have reset everything or killed this very tween.
    if (clearedInStep_) break;
    if (records_[w].flags & kDead) continue;
    if (finished) {
      Finish(w);
      if (clearedInStep_) break;
    } else {
      ++w;
    }
  }
  if (clearedInStep_) {  // a callback reset everything: nothing left to compact
    stepping_ = false;
    return;
  }
  for (std::size_t i = n; i < records_.size(); ++i) {
    if (records_[i].flags & kDead) continue;
    if (w != i) {
      records_[w] = records_[i];
      slots_[records_[w].slot].densePos = static_cast<std::uint32_t>(w);
    }
    ++w;
  }
  records_.resize(w);
  stepping_ = false;
}

}  // namespace engine
