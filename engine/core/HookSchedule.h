// Which registered components each frame phase calls: a state byte per component slot and, per
// phase, one bit per slot that is due. Most components sit on inactive (pooled) objects, so a
// phase walk skips them 64 at a time instead of visiting every component and its object.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class HookSchedule {
 public:
  enum Phase { kStart, kFixedStep, kFrame, kLateFrame, kKeyEvent, kPhaseCount };
  enum StateBit : std::uint8_t {
    kLive = 1,     // enabled, not destroyed, its object active in the hierarchy
    kStarted = 2,  // its start hook has run
    // Hooks its type leaves alone (found out the first time the world calls them).
    kNoFixedStep = 4,
    kNoFrame = 8,
    kNoLateFrame = 16,
    kNoKeyEvent = 32,
  };

  std::size_t Size() const { return state_.size(); }
  std::uint8_t State(std::size_t slot) const { return state_[slot]; }
  void Add(std::uint8_t state);
  void SetState(std::size_t slot, std::uint8_t state);
  // Compaction: slot `from` moves down to `to` (to <= from), then everything from `size` on goes.
  void Move(std::size_t from, std::size_t to) { SetState(to, state_[from]); }
  void Truncate(std::size_t size);
  void Clear();

  // The first slot at or after `from` that is due in `phase`, or Size() when there is none.
  std::size_t NextDue(Phase phase, std::size_t from) const;

 private:
  static bool Due(Phase phase, std::uint8_t state);
  std::vector<std::uint8_t> state_;
  std::array<std::vector<std::uint64_t>, kPhaseCount> due_;
};

}  // namespace engine
