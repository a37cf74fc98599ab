// Vibration feedback: maps patterns to short buzzes on the device and keeps a bounded record of
// every request.
#include "engine/services/Haptics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

namespace engine {
namespace {
// Longer requests are clamped: a stuck buzz is worse than a short one, and it keeps the
// millisecond count far from overflow.
constexpr float kMaxContinuousSeconds = 600.0f;
}  // namespace

const char* HapticPatternName(HapticPattern p) {
  switch (p) {
    case HapticPattern::None: return "None";
    case HapticPattern::Selection: return "Selection";
    case HapticPattern::Success: return "Success";
    case HapticPattern::Warning: return "Warning";
    case HapticPattern::Failure: return "Failure";
    case HapticPattern::LightImpact: return "LightImpact";
    case HapticPattern::MediumImpact: return "MediumImpact";
    case HapticPattern::HeavyImpact: return "HeavyImpact";
    case HapticPattern::RigidImpact: return "RigidImpact";
    case HapticPattern::SoftImpact: return "SoftImpact";
  }
  return "None";
}

int HapticPatternMilliseconds(HapticPattern p) {
  // A device that only knows durations tells patterns apart by length: ticks are short,
  // notifications longer, and a failure is the longest so it is never mistaken for a success.
  switch (p) {
    case HapticPattern::None: return 0;
    case HapticPattern::Selection: return 10;
    case HapticPattern::LightImpact: return 15;
    case HapticPattern::RigidImpact: return 20;
    case HapticPattern::MediumImpact: return 25;
    case HapticPattern::SoftImpact: return 30;
    case HapticPattern::HeavyImpact: return 40;
    case HapticPattern::Success: return 50;
    case HapticPattern::Warning: return 70;
    case HapticPattern::Failure: return 90;
  }
  return 0;
}

Haptics& Haptics::Instance() {
  static Haptics instance;
  return instance;
}

bool Haptics::Enabled() const { return Preferences::Instance().GetInt(kEnableKey, 1) == 1; }

void Haptics::SetEnabled(bool on) {
  Preferences::Instance().SetInt(kEnableKey, on ? 1 : 0);
  // Switching off mid-buzz must not leave the motor running until the duration runs out.
  if (!on) StopContinuous();
}

void Haptics::Record(const Event& e) {
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin());
  events_.push_back(e);
}

void Haptics::StopDevice() {
  if (device_) {
    device_(0);
  } else {
    Log::Info("haptics: stop");
  }
}

void Haptics::Trigger(HapticPattern p) {
  const bool deliver = p != HapticPattern::None && Enabled();
  Record({Event::Kind::Pattern, p, 0.0f, 0.0f, 0.0f, deliver});
  if (!deliver) return;
  if (device_) {
    device_(HapticPatternMilliseconds(p));
  } else {
    Log::Info({"haptics: ", HapticPatternName(p)});
  }
}

void Haptics::StartContinuous(float intensity, float sharpness, float durationSeconds, HapticPattern fallback) {
  auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  intensity = unit(intensity);
  sharpness = unit(sharpness);
  if (!(durationSeconds > 0.0f) || !std::isfinite(durationSeconds)) {
    // Nothing to hold on to: the short fallback still tells the player something happened.
    Trigger(fallback);
    return;
  }
  durationSeconds = std::min(durationSeconds, kMaxContinuousSeconds);
  const bool deliver = Enabled();
  Record({Event::Kind::ContinuousStart, fallback, intensity, sharpness, durationSeconds, deliver});
  if (!deliver) return;
  continuousActive_ = true;
  continuousRemaining_ = durationSeconds;
  const int ms = static_cast<int>(std::lround(durationSeconds * 1000.0f));
  if (device_) {
    device_(ms);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "haptics: continuous %gs", static_cast<double>(durationSeconds));
    Log::Info(text);
  }
}

void Haptics::StopContinuous() {
  // Stopping when nothing runs is a no-op, so callers may stop every frame without a trace.
  if (!continuousActive_) return;
  continuousActive_ = false;
  continuousRemaining_ = 0.0f;
  Record({Event::Kind::ContinuousStop, HapticPattern::None, 0.0f, 0.0f, 0.0f, true});
  StopDevice();
}

void Haptics::Update(float unscaledDeltaSeconds) {
  if (!continuousActive_ || !(unscaledDeltaSeconds > 0.0f) || !std::isfinite(unscaledDeltaSeconds)) return;
  continuousRemaining_ -= unscaledDeltaSeconds;
  if (continuousRemaining_ <= 0.0f) StopContinuous();
}

void Haptics::SetDevice(std::function<void(int milliseconds)> vibrate) { device_ = std::move(vibrate); }

void Haptics::Reset() {
  device_ = nullptr;
  events_.clear();
  continuousActive_ = false;
  continuousRemaining_ = 0.0f;
}

}  // namespace engine
