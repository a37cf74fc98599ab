// Vibration feedback: short patterns and one continuous buzz, switched by the player's
// "VibratorEnable" preference. Every request is recorded so tests and headless runs can see it.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

enum class HapticPattern {
  None,
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact
};

const char* HapticPatternName(HapticPattern p);  // "LightImpact" etc.
// How long a pattern vibrates on a device that only knows durations (0 for None).
int HapticPatternMilliseconds(HapticPattern p);

class Haptics {
 public:
  static Haptics& Instance();

  void Trigger(HapticPattern p);
  // Vibrates until StopContinuous() or until `durationSeconds` of unscaled time have passed in
  // Update(). Intensity and sharpness are 0..1. A request that cannot play as a continuous buzz
  // (duration not positive or not finite) plays `fallback` instead.
  void StartContinuous(float intensity, float sharpness, float durationSeconds, HapticPattern fallback);
  void StopContinuous();
  bool IsContinuousActive() const { return continuousActive_; }
  // Ends a continuous vibration after its duration; call once a frame with unscaled time.
  void Update(float unscaledDeltaSeconds);

  // The player's switch, owned here and stored as int kEnableKey (1 on, 0 off; missing means
  // on). The settings panel's toggle calls SetEnabled.
  static constexpr const char* kEnableKey = "VibratorEnable";
  bool Enabled() const;
  void SetEnabled(bool on);

  struct Event {
    enum class Kind { Pattern, ContinuousStart, ContinuousStop } kind;
    HapticPattern pattern;  // the pattern, or a continuous start's fallback
    float intensity, sharpness, duration;
    bool delivered;  // false when vibration was switched off (or there was nothing to play)
  };
  // The most recent requests, oldest first (bounded, so a long session does not grow it forever).
  const std::vector<Event>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  static constexpr std::size_t kMaxEvents = 256;

  // A device that can vibrate: called with milliseconds (0 stops). Without one, each delivered
  // request logs one info line ("haptics: LightImpact", "haptics: continuous 10s",
  // "haptics: stop") so headless runs show what would have vibrated.
  void SetDevice(std::function<void(int milliseconds)> vibrate);
  // Back to a fresh service: no device, nothing recorded, no vibration running.
  void Reset();

 private:
  // The record's room is made with the service, so the first request in play allocates nothing.
  Haptics() { events_.reserve(kMaxEvents); }
  void Record(const Event& e);
  void StopDevice();

  std::function<void(int)> device_;
  std::vector<Event> events_;
  bool continuousActive_ = false;
  float continuousRemaining_ = 0.0f;
};

}  // namespace engine
