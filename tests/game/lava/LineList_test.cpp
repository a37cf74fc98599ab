// The trail's point list: segment bookkeeping and the cut that makes the power line.
#include "game/lava/LineList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Points go in from oldest to newest, so the last one listed is the end that cuts are measured
// from.
LineList Make(std::initializer_list<glm::vec3> pts) {
  LineList l;
  for (const auto& p : pts) l.Add(p);
  return l;
}

// Callers fill `got` in the same call that yields `count`. That works because `got` is a reference
// and is read only after all arguments have been evaluated. The sizes are asserted first so that
// got[k] stays in range.
void ExpectPoints(const std::vector<glm::vec3>& got, int count, std::initializer_list<glm::vec3> want) {
  ASSERT_EQ(count, static_cast<int>(want.size()));
  ASSERT_EQ(got.size(), want.size());
  size_t k = 0;
  for (const auto& w : want) {
    EXPECT_NEAR(got[k].x, w.x, 1e-5f) << "point " << k;
    EXPECT_NEAR(got[k].y, w.y, 1e-5f) << "point " << k;
    EXPECT_NEAR(got[k].z, w.z, 1e-5f) << "point " << k;
    ++k;
  }
}

TEST(LineList, AddKeepsOneDistancePerSegment) {
  LineList l;
  EXPECT_TRUE(l.Distances().empty());
  l.Add({0, 0, 0});
  EXPECT_TRUE(l.Distances().empty());
  // A repeated point still makes a segment, of length 0, so there is one distance fewer than there
  // are points.
  l.Add({0, 0, 0});
  ASSERT_EQ(l.Distances().size(), 1u);
  EXPECT_EQ(l.Distances()[0], 0.0f);
  // Moving the last point must refresh the distance that leads to it: 3 on x and 4 on z give 5.
  l.UpdateLastValue({3, 0, 4});
  EXPECT_FLOAT_EQ(l.Distances()[0], 5.0f);
  l.Add({3, 0, 6});
  ASSERT_EQ(l.Distances().size(), 2u);
  EXPECT_FLOAT_EQ(l.Distances()[1], 2.0f);
  EXPECT_EQ(l.LastValue(), glm::vec3(3, 0, 6));
  EXPECT_EQ(l.Length(), 3);
  l.Clear();
  EXPECT_EQ(l.Length(), 0);
  EXPECT_TRUE(l.Distances().empty());
}

TEST(LineList, UpdateLastValueOfASinglePointMovesItWithoutDistances) {
  LineList l;
  l.Add({1, 0, 0});
  // A single point has no segment, so there is no distance to refresh and none may appear.
  l.UpdateLastValue({2, 0, 0});
  EXPECT_EQ(l.LastValue(), glm::vec3(2, 0, 0));
  EXPECT_TRUE(l.Distances().empty());
}

TEST(LineList, EmptyTrailFailsLoudly) {
  LineList l;
  EXPECT_THROW(l.UpdateLastValue({1, 0, 0}), std::out_of_range);
  EXPECT_THROW((void)l.LastValue(), std::out_of_range);
  std::vector<glm::vec3> out;
  EXPECT_THROW(l.GetDistanceArray(1.0f, out), std::out_of_range);
  // One point is still too few, because a cut needs at least one segment.
  l.Add({0, 0, 0});
  EXPECT_THROW(l.GetDistanceArray(1.0f, out), std::out_of_range);
}

TEST(LineList, SingleSegmentCut) {
  LineList l = Make({{0, 0, 0}, {10, 0, 0}});
  float last = -1;
  EXPECT_EQ(l.GetDistanceIndex(4, last), 0);
  EXPECT_FLOAT_EQ(last, 4);
  std::vector<glm::vec3> out;
  // The cut is measured back from the newest point: 10 - 4 = 6 on x.
  ExpectPoints(out, l.GetDistanceArray(4, out), {{6, 0, 0}, {10, 0, 0}});
}

// `index` is the older end of the segment the cut falls in, and `last` is how far to go back from
// that segment's newer end. For a target of 5, the newer segment uses up 4, leaving 1 in segment
// 0, so the cut point is (0, 0, 3 - 1) = (0, 0, 2).
struct CutCase {
  float target;
  int index;
  float last;
  std::vector<glm::vec3> points;
};

TEST(LineList, CutsOfATwoSegmentTrail) {
  // Segments of 3 (older) and 4 (newer); the walk starts at the newest.
  const LineList l = Make({{0, 0, 0}, {0, 0, 3}, {4, 0, 3}});
  const CutCase cases[] = {
      {5, 0, 1, {{0, 0, 2}, {0, 0, 3}, {4, 0, 3}}},
      {4, 0, 0, {{0, 0, 3}, {4, 0, 3}}},             // cut exactly on a stored point
      {10, 0, 7, {{0, 0, -4}, {0, 0, 3}, {4, 0, 3}}}, // longer than the whole trail
      {1, 1, 1, {{3, 0, 3}, {4, 0, 3}}},
  };
  std::vector<glm::vec3> out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // A value that none of the cases expects, so a call that failed to write `last` would be
    // noticed.
    float last = -1;
    EXPECT_EQ(l.GetDistanceIndex(c.target, last), c.index);
    EXPECT_FLOAT_EQ(last, c.last);
    const int n = l.GetDistanceArray(c.target, out);
    ASSERT_EQ(n, static_cast<int>(c.points.size()));
    for (size_t k = 0; k < c.points.size(); ++k) {
      EXPECT_NEAR(out[k].x, c.points[k].x, 1e-5f);
      EXPECT_NEAR(out[k].z, c.points[k].z, 1e-5f);
    }
  }
}

TEST(LineList, ZeroLengthTrailGivesTheNewerPoint) {
  const LineList l = Make({{2, 0, 2}, {2, 0, 2}});
  float last = -1;
  EXPECT_EQ(l.GetDistanceIndex(5, last), 0);
  EXPECT_EQ(last, 1.0f);
  std::vector<glm::vec3> out;
  // The two points coincide, so the segment has no direction. A NaN from dividing by its length
  // would fail these checks.
  ExpectPoints(out, l.GetDistanceArray(5, out), {{2, 0, 2}, {2, 0, 2}});
}

TEST(LineList, OutputBuffersAreReused) {
  LineList l = Make({{0, 0, 0}, {0, 0, 3}, {4, 0, 3}});
  std::vector<glm::vec3> all, cut;
  // Room for more points than are ever written, so a changed data pointer would mean the buffer
  // had been replaced, not that it had to grow.
  all.reserve(16);
  cut.reserve(16);
  const glm::vec3* a = all.data();
  const glm::vec3* c = cut.data();
  EXPECT_EQ(l.ToArray(all), a);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2], glm::vec3(4, 0, 3));
  l.GetDistanceArray(5, cut);
  // The shorter cut comes second: three points, then two. The size must drop to 2 so that no point
  // of the earlier cut is left at the end.
  l.GetDistanceArray(4, cut);
  EXPECT_EQ(cut.data(), c);
  EXPECT_EQ(cut.size(), 2u);
}

}  // namespace
