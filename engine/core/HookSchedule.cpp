// Due bits of the frame phases, kept in step with each component's state byte.
#include "engine/core/HookSchedule.h"

#include <bit>

namespace engine {

// Turns each slot's state byte into one due bit per phase, which NextDue then scans word by word.
// State changes go through SetState, so byte and bits stay in step.
bool HookSchedule::Due(Phase phase, std::uint8_t s) {
  if (!(s & kLive)) return false;
  if (phase == kStart) return !(s & kStarted);
  if (!(s & kStarted)) return false;
  switch (phase) {
    case kFixedStep: return !(s & kNoFixedStep);
    case kFrame: return !(s & kNoFrame);
    case kLateFrame: return !(s & kNoLateFrame);
    case kKeyEvent: return !(s & kNoKeyEvent);
    default: return false;
  }
}

void HookSchedule::Add(std::uint8_t state) {
  // The slot and its words must exist before SetState writes to them.
  state_.push_back(0);
  const std::size_t words = (state_.size() + 63) / 64;
  for (auto& bits : due_) bits.resize(words, 0);
  SetState(state_.size() - 1, state);
}

void HookSchedule::SetState(std::size_t slot, std::uint8_t state) {
  state_[slot] = state;
  const std::uint64_t bit = std::uint64_t{1} << (slot & 63);
  for (int p = 0; p < kPhaseCount; ++p) {
    std::uint64_t& word = due_[static_cast<std::size_t>(p)][slot >> 6];
    word = Due(static_cast<Phase>(p), state) ? word | bit : word & ~bit;
  }
}

void HookSchedule::Truncate(std::size_t size) {
  // The last kept word can hold bits of dropped slots: cutting 70 slots to 65 keeps two words, and
  // a stale bit for slot 66 would make NextDue return it.
  for (std::size_t slot = size; slot < state_.size(); ++slot) SetState(slot, 0);
  state_.resize(size);
  const std::size_t words = (size + 63) / 64;
  for (auto& bits : due_) bits.resize(words);
}

void HookSchedule::Clear() {
  state_.clear();
  for (auto& bits : due_) bits.clear();
}

std::size_t HookSchedule::NextDue(Phase phase, std::size_t from) const {
  const std::vector<std::uint64_t>& bits = due_[static_cast<std::size_t>(phase)];
  std::size_t w = from >> 6;
  if (w >= bits.size()) return state_.size();
  // Masks off slots before `from`: 70 starts in word 1 with its low 6 bits cleared.
  std::uint64_t word = bits[w] & (~std::uint64_t{0} << (from & 63));
  while (word == 0) {
    if (++w >= bits.size()) return state_.size();
    word = bits[w];
  }
  return w * 64 + static_cast<std::size_t>(std::countr_zero(word));
}

}  // namespace engine
