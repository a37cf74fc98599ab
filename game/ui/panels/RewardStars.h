// The stars of a won level, earned by the power the lava still had at the goal: three for
// arriving with at least the power it started with, two for at least half of it, one for
// arriving at all. Every level's planned line keeps more than the start power, so three stars
// are always within reach.
#pragma once

namespace reward_stars {

inline constexpr int kMost = 3;

int StarsFor(float powerLeft, float startPower);
// "14 power left" (the power rounded down; never below 0).
const char* Caption(float powerLeft, char* buffer, int size);

}  // namespace reward_stars
