// A finger's imprecision put into a recorded run: every sideways stretch of a held drag (the
// moves one way until the pointer turns back or rests) goes `share` further or shorter than
// recorded, which of the two at random; the rest of the same hold shifts with it. Presses land
// where they were recorded, so taps on buttons are untouched, and timing is kept. Replaying the
// bot's winning runs changed so shows how much imprecision the steering forgives
// (`emberline --script FILE --stretch-drags 0.1 --seed N`, tools/forgiveness.sh).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace automation {

// A pause longer than this (frames) between two moves the same way starts a new stretch.
constexpr int kStretchRestFrames = 6;

// `script` in the script format (comments and other lines pass through unchanged); `share` 0.1
// makes each stretch 10% longer or shorter.
std::string StretchDrags(std::string_view script, float share, std::uint64_t seed);

}  // namespace automation
