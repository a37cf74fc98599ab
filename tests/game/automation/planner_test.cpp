// The bot's route finder: it goes for what gives power, keeps clear of what takes it, threads
// passages and reaches the goal, and says when no safe line exists.
#include <gtest/gtest.h>

#include <cmath>

#include "game/automation/LavaPlanner.h"

using automation::LavaPlanner;
using automation::Plan;
using automation::PlanInput;
using automation::PlanObstacle;
using Kind = PlanObstacle::Kind;

namespace {

PlanInput Field(std::vector<PlanObstacle> obstacles, float power = 12.0f) {
  PlanInput in;
  in.power = power;
  in.drainPerUnit = 0.375f;  // 1.5 a second at 4 units a second
  in.headRadius = 0.35f;
  in.obstacles = std::move(obstacles);
  return in;
}

PlanObstacle Stone(float s, float z) { return {Kind::Gain, s, z, 0.5f, 5.0f}; }
PlanObstacle Spike(float s, float z) { return {Kind::Trap, s, z, 0.45f, -3.0f}; }
PlanObstacle Cold(float s, float z) { return {Kind::Drain, s, z, 0.8f, -6.0f}; }
PlanObstacle Goal(float s, float z = 0.0f) { return {Kind::Goal, s, z, 1.6f, 0.0f}; }

float At(const Plan& p, float s) { return LavaPlanner::LateralAt(p, s); }

}  // namespace

TEST(LavaPlanner, GoesForStonesAndReachesTheGoal) {
  LavaPlanner planner;
  Plan plan;
  ASSERT_TRUE(planner.Find(Field({Stone(8, 2.5f), Stone(16, -2.0f), Goal(24)}), plan));
  EXPECT_TRUE(plan.reachesGoal);
  EXPECT_TRUE(plan.safe);
  // Both stones are passed well inside their triggers (0.35 + 0.46 from their centres).
  EXPECT_LT(std::fabs(At(plan, 8) - 2.5f), 0.6f);
  EXPECT_LT(std::fabs(At(plan, 16) + 2.0f), 0.6f);
  EXPECT_LT(std::fabs(plan.points.back().y), 1.5f);
  EXPECT_NEAR(plan.power, 12.0f + 10.0f - 0.375f * 24.0f, 1e-3f);
}

TEST(LavaPlanner, KeepsClearOfSpikesAndColdPoolsAndThreadsAGate) {
  struct Case {
    const char* what;
    std::vector<PlanObstacle> field;
    float s, z, clearance;  // the line must pass (s, z) at least this far away
  };
  const Case cases[] = {
      {"a spike on the straight line", {Spike(10, 0), Goal(30)}, 10, 0, 0.35f + 0.45f},
      {"a cold pool on the straight line", {Cold(10, 0), Goal(30)}, 10, 0, 0.35f + 0.8f},
      {"the left post of a gate", {Spike(12, 0.2f), Spike(12, 2.8f), Stone(12, 1.5f), Goal(30)}, 12, 0.2f, 0.8f},
      {"the right post of a gate", {Spike(12, 0.2f), Spike(12, 2.8f), Stone(12, 1.5f), Goal(30)}, 12, 2.8f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LavaPlanner planner;
    Plan plan;
    ASSERT_TRUE(planner.Find(Field(c.field, 20.0f), plan));
    EXPECT_TRUE(plan.reachesGoal);
    EXPECT_TRUE(plan.safe);
    EXPECT_GT(std::fabs(At(plan, c.s) - c.z), c.clearance);
  }
}

TEST(LavaPlanner, ReportsALineThatRunsOutOfPower) {
  LavaPlanner planner;
  Plan plan;
  // 4 power lasts about 10 units; the goal is 40 away with nothing to eat.
  ASSERT_TRUE(planner.Find(Field({Goal(40)}, 4.0f), plan));
  EXPECT_FALSE(plan.safe);
  EXPECT_LT(plan.power, planner.Params().margin);
}

TEST(LavaPlanner, LooksOnlyToItsHorizonWhenTheGoalIsFar) {
  LavaPlanner planner;
  Plan plan;
  ASSERT_TRUE(planner.Find(Field({Stone(20, -3.0f), Goal(500)}), plan));
  EXPECT_FALSE(plan.reachesGoal);
  EXPECT_NEAR(plan.points.back().x, planner.Params().horizon, planner.Params().step);
  EXPECT_LT(std::fabs(At(plan, 20) + 3.0f), 0.6f);
}

// Positions far outside any level (a typo in a level file) or not numbers at all: the planner
// plans around what it can use and never converts an out-of-range float to an index (the
// sanitizer preset traps such a conversion).
TEST(LavaPlanner, ExtremePositionsNeitherOverflowNorDisturbThePlan) {
  const float huge = 1.0e30f, inf = INFINITY, nan = NAN;
  for (const float far : {huge, -huge, inf, -inf, nan, 3.0e9f}) {
    SCOPED_TRACE(far);
    LavaPlanner planner;
    Plan plan;
    PlanInput in = Field({Stone(far, 0.0f), Spike(8, far), Cold(far, far), Stone(8, 2.5f), Goal(24)});
    ASSERT_TRUE(planner.Find(in, plan));
    EXPECT_TRUE(plan.reachesGoal);
    in.headZ = far;
    planner.Find(in, plan);  // a head far off the grid plans on from the grid's nearest lane
    for (size_t i = 1; i < plan.points.size(); ++i) EXPECT_TRUE(std::isfinite(plan.points[i].y)) << plan.points[i].x;
  }
}
