// A recorded run with every sideways stretch of its drags made longer or shorter: the stretches
// change by the share, what follows in the hold shifts with them, and presses, taps elsewhere,
// timing and other lines are left as recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/automation/DragStretch.h"

namespace {

struct Event {
  long long frame;
  std::string kind;
  float x, y;
};

std::vector<Event> PointerEvents(const std::string& script) {
  std::vector<Event> out;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    Event e{};
    if (l >> e.frame >> e.kind >> e.x >> e.y) out.push_back(e);
  }
  return out;
}

// A hold at 100 dragged right by 12 in three moves, a rest, left by 4 after a long pause, right
// by 6, released; then a tap on a button elsewhere.
const std::string kRecorded =
    "# recorded\n"
    "10 down 100 400\n"
    "11 move 104 400\n"
    "12 move 108 400\n"
    "13 move 112 400\n"
    "14 move 112 420\n"   // only up: no sideways move
    "30 move 108 400\n"   // turns back: a new stretch
    "31 move 114 400\n"   // and again
    "50 move 117 400\n"   // the same way after a long rest: a new stretch
    "60 up 117 400\n"
    "80 key Space\n"
    "90 down 300 100\n"
    "91 up 300 100\n";

}  // namespace

TEST(DragStretch, EachStretchGoesTheShareFurtherOrShorterAndTheRestOfTheHoldFollows) {
  std::set<float> firstLengths;
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    const std::string out = automation::StretchDrags(kRecorded, 0.1f, seed);
    const std::vector<Event> a = PointerEvents(kRecorded), b = PointerEvents(out);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].frame, b[i].frame);
      EXPECT_EQ(a[i].kind, b[i].kind);
      EXPECT_EQ(a[i].y, b[i].y);
    }
    // Presses land where they were recorded; the later tap is untouched.
    EXPECT_EQ(b[0].x, 100.0f);
    EXPECT_EQ(b[9].x, 300.0f);
    EXPECT_EQ(b[10].x, 300.0f);
    // Each stretch's sideways length is the recorded one times 0.9 or 1.1, evenly inside.
    auto length = [&](size_t from, size_t to) { return b[to].x - b[from].x; };
    const float first = length(0, 3);
    EXPECT_TRUE(std::fabs(first - 10.8f) < 1e-4f || std::fabs(first - 13.2f) < 1e-4f) << first;
    EXPECT_NEAR(length(0, 1), first / 3.0f, 1e-4f);
    EXPECT_EQ(b[4].x, b[3].x) << "an upward move keeps its place in the stretch";
    const float back = length(4, 5), right = length(5, 6), after = length(6, 7);
    EXPECT_TRUE(std::fabs(back + 3.6f) < 1e-4f || std::fabs(back + 4.4f) < 1e-4f) << back;
    EXPECT_TRUE(std::fabs(right - 5.4f) < 1e-4f || std::fabs(right - 6.6f) < 1e-4f) << right;
    EXPECT_TRUE(std::fabs(after - 2.7f) < 1e-4f || std::fabs(after - 3.3f) < 1e-4f) << after;
    EXPECT_EQ(b[8].x, b[7].x) << "the release comes where the shifted pointer is";
    firstLengths.insert(std::round(first * 10.0f));
    EXPECT_NE(out.find("# recorded\n"), std::string::npos);
    EXPECT_NE(out.find("80 key Space\n"), std::string::npos);
  }
  EXPECT_EQ(firstLengths.size(), 2u) << "both longer and shorter stretches come up";
  // The same seed gives the same replay.
  EXPECT_EQ(automation::StretchDrags(kRecorded, 0.1f, 7), automation::StretchDrags(kRecorded, 0.1f, 7));
}
