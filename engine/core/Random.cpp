// PCG32 (O'Neill's permuted congruential generator) behind the shared random source.
#include "engine/core/Random.h"

namespace engine {

// Each NextU32 advances one shared 64-bit state, so an extra draw shifts the results that follow.
// Seeding sets an odd increment, which the generator requires, and mixes the seed in between two
// discarded draws.
void Random::Seed(std::uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextU32();
}

std::uint32_t Random::NextU32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The mask turns the left shift into 0 when rot is 0; a shift by 32 would be undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

int Random::Range(int a, int b) {
  if (a == b) return a;
  const bool ascending = a < b;
  const std::int64_t lo = ascending ? a : static_cast<std::int64_t>(b) + 1;
  const std::int64_t span = ascending ? static_cast<std::int64_t>(b) - a : static_cast<std::int64_t>(a) - b;
  // Scales the draw to 0 .. span - 1. Range(5, 2) has lo 3 and span 3, so it gives 3, 4 or 5.
  const std::uint64_t r = (static_cast<std::uint64_t>(NextU32()) * static_cast<std::uint64_t>(span)) >> 32;
  return static_cast<int>(lo + static_cast<std::int64_t>(r));
}

}  // namespace engine
