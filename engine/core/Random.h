// The one seeded random source that the whole game draws from (PCG32), so a run with the same
// seed and input is the same run.
#pragma once
#include <cstdint>

namespace engine {

class Random {
 public:
  static void Seed(std::uint64_t seed);
  static std::uint32_t NextU32();
  // Uniform in [0, 1], both ends included.
  static float Value();
  // Uniform between the bounds, both included; the bounds may come in either order.
  static float Range(float a, float b);
  // First bound included, second excluded when a < b; for a > b the result lies in (b, a];
  // a == b gives a.
  static int Range(int a, int b);

 private:
  static inline std::uint64_t state_ = 0x853c49e6748fea9bULL;
  static inline std::uint64_t inc_ = 0xda3e39cb94b95bdbULL;
};

}  // namespace engine
