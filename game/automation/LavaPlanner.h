// The self-playing bot's route finder: a line for the lava head through the obstacles ahead
// that keeps the power up, found by dynamic programming over a lateral grid.
//
// The head moves forward at a constant speed whatever its heading (its heading only adds a
// sideways speed), so the power drained up to a point ahead depends only on how far ahead the
// point is. The route is a chain of straight steps of `step` units forward, each ending on a lane
// of the grid; the best chain to every lane of a step extends a best chain to the step before, so
// the search is exact for its grid: what a step gains (stones and feeding pools whose trigger it
// passes well inside) and loses (draining pools and spikes it comes near) is added up, and a chain
// whose power would fall below `margin` counts as lost.
//
// Coordinates: s is the distance forward (world -x), z the lateral offset (world z).
#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace automation {

struct PlanObstacle {
  enum class Kind { Gain, Drain, Trap, Goal };
  Kind kind = Kind::Gain;
  float s = 0.0f, z = 0.0f;
  float radius = 0.5f;  // the trigger's outer radius in the ground plane
  float power = 0.0f;   // what a touch does to the power
};

struct PlanInput {
  float headS = 0.0f, headZ = 0.0f;
  float power = 0.0f;
  float drainPerUnit = 0.0f;  // power lost per unit travelled forward (> 0 drains)
  float headRadius = 0.35f;
  std::vector<PlanObstacle> obstacles;
};

struct PlanParams {
  float lane = 0.25f;     // lateral grid spacing
  float step = 1.0f;      // forward length of one step
  int jump = 3;           // most lanes a step may move sideways (slope 0.75 with the defaults)
  float zLimit = 6.0f;    // lanes cover |z| <= zLimit
  float horizon = 48.0f;  // how far ahead a plan looks when the goal is further
  float margin = 2.0f;    // power below this counts as lost (the drain comes in whole intervals)
  // Safety distances: a gain counts only when the head passes this far inside its trigger, a loss
  // is feared when the head passes within this much of its trigger.
  float gainInside = 0.25f;
  float lossOutside = 0.3f;
  float goalInside = 0.4f;
};

struct Plan {
  std::vector<glm::vec2> points;  // (s, z) from the head's position forward, one per step
  float power = 0.0f;             // power expected at the end of the plan
  bool reachesGoal = false;
  bool safe = false;              // the power stays above the margin all the way
};

class LavaPlanner {
 public:
  explicit LavaPlanner(PlanParams params = {}) : params_(params) {}
  const PlanParams& Params() const { return params_; }

  // Plans from the head forward; false when there is nothing ahead to plan over.
  bool Find(const PlanInput& in, Plan& out);
  // Makes the scratch buffers and `out` as large as a plan over at most `obstacles` obstacles
  // can want, so such plans allocate nothing (the bot calls it before each run).
  void Reserve(size_t obstacles, Plan& out);

  // The lateral position of `plan` at forward distance `s` (held at the ends).
  static float LateralAt(const Plan& plan, float s);

 private:
  PlanParams params_;
  // Scratch, kept between plans so replanning allocates nothing once grown.
  std::vector<float> score_, power_, nextScore_, nextPower_;
  std::vector<char> safe_, nextSafe_;
  std::vector<int> back_;
  std::vector<std::vector<int>> byStep_;
  // An obstacle as the step being scored sees it.
  struct Nearby {
    float rel = 0.0f, z = 0.0f;  // forward from the head, lateral
    float touch = 0.0f;          // the head's centre line counts within this distance
    float power = 0.0f;
    bool gain = false;
    bool own = false;            // lies in this step (a loss elsewhere only weighs on the score)
  };
  std::vector<Nearby> stepObstacles_;  // those the step being scored can touch
  std::vector<Nearby> reachable_;      // of those, the ones within reach of the lane being scored
};

}  // namespace automation
