// Stars by the power left at the goal.
#include "game/ui/panels/RewardStars.h"

#include <cmath>
#include <cstdio>

namespace reward_stars {

// Rates the power left against the start power and formats it as a caption in the caller's buffer.
int StarsFor(float powerLeft, float startPower) {
  if (startPower <= 0.0f) return kMost;
  if (powerLeft >= startPower) return 3;
  // From a start of 10, 5 left earns two stars, 4.9 one.
  if (powerLeft >= 0.5f * startPower) return 2;
  return 1;
}

const char* Caption(float powerLeft, char* buffer, int size) {
  const int left = powerLeft > 0.0f ? static_cast<int>(std::floor(powerLeft)) : 0;
  std::snprintf(buffer, static_cast<size_t>(size), "%d power left", left);
  return buffer;
}

}  // namespace reward_stars
