// Route finding for the bot over a lateral grid (see the header for the model).
#include "game/automation/LavaPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace automation {
namespace {

// A step or lane index from a distance: clamped while still a float, so a position far out (or not
// a number) gives the nearest end of the grid instead of an int conversion that overflows.
int ToIndex(float v) {
  constexpr float kLimit = 1.0e8f;
  if (!(v > -kLimit)) return -static_cast<int>(kLimit);
  if (!(v < kLimit)) return static_cast<int>(kLimit);
  return static_cast<int>(v);
}

constexpr float kLost = -1.0e9f;
// Extra cost of a feared loss on top of the power it takes: a bot should not brush spikes for a
// stone when another line gets the stone cleanly.
constexpr float kLossPenalty = 4.0f;
// Cost of a lateral lane change, so equal routes prefer the straighter one.
constexpr float kTurnCost = 0.02f;
// Cost of a route on which the power runs out (per step), large enough to rank every safe route
// first while lost routes still compare among themselves.
constexpr float kRunOutCost = 1000.0f;
// The trigger prisms are eight-sided: their inner radius is cos(22.5 degrees) of the outer one.
constexpr float kInner = 0.92f;

// Rounding allowance when an obstacle is ruled out by its lateral distance alone.
constexpr float kSlack = 1.0e-3f;

// How close the head's centre line must pass for an obstacle to count: well inside a gain's
// trigger, or anywhere near a loss.
float TouchDistance(const PlanObstacle& o, float headRadius, const PlanParams& P) {
  return o.kind == PlanObstacle::Kind::Gain ? headRadius + kInner * o.radius - P.gainInside
                                            : headRadius + o.radius + P.lossOutside;
}

float SegmentDistance(float s0, float z0, float s1, float z1, float ps, float pz) {
  const float ds = s1 - s0, dz = z1 - z0;
  const float len2 = ds * ds + dz * dz;
  float t = len2 > 0.0f ? ((ps - s0) * ds + (pz - z0) * dz) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float es = s0 + t * ds - ps, ez = z0 + t * dz - pz;
  return std::sqrt(es * es + ez * ez);
}

}  // namespace

void LavaPlanner::Reserve(size_t obstacles, Plan& out) {
  const PlanParams& P = params_;
  const int maxSteps = std::max(1, ToIndex(std::ceil(P.horizon / P.step)));
  const int nz = 2 * static_cast<int>(std::lround(P.zLimit / P.lane)) + 1;
  if (static_cast<int>(byStep_.size()) < maxSteps) byStep_.resize(static_cast<size_t>(maxSteps));
  for (auto& list : byStep_) list.reserve(obstacles);
  for (auto* v : {&score_, &power_, &nextScore_, &nextPower_}) v->reserve(static_cast<size_t>(nz));
  safe_.reserve(static_cast<size_t>(nz));
  nextSafe_.reserve(static_cast<size_t>(nz));
  back_.reserve(static_cast<size_t>(maxSteps * nz));
  stepObstacles_.reserve(obstacles);
  reachable_.reserve(obstacles);
  out.points.reserve(static_cast<size_t>(maxSteps) + 2);
}

bool LavaPlanner::Find(const PlanInput& in, Plan& out) {
  const PlanParams& P = params_;
  out.points.clear();
  out.power = in.power;
  out.reachesGoal = false;
  out.safe = false;

  const PlanObstacle* goal = nullptr;
  for (const auto& o : in.obstacles)
    if (o.kind == PlanObstacle::Kind::Goal && o.s > in.headS && (!goal || o.s < goal->s)) goal = &o;

  const float toGoal = goal ? goal->s - in.headS : std::numeric_limits<float>::max();
  const bool goalInReach = goal && toGoal <= P.horizon;
  const int steps = std::max(1, ToIndex(std::ceil((goalInReach ? toGoal : P.horizon) / P.step)));
  const int half = static_cast<int>(std::lround(P.zLimit / P.lane));
  const int nz = 2 * half + 1;
  auto laneZ = [&](int i) { return static_cast<float>(i - half) * P.lane; };

  // The obstacles each step has to look at: those whose trigger the step can reach.
  if (static_cast<int>(byStep_.size()) < steps) byStep_.resize(static_cast<size_t>(steps));
  for (int k = 0; k < steps; ++k) byStep_[static_cast<size_t>(k)].clear();
  for (int i = 0; i < static_cast<int>(in.obstacles.size()); ++i) {
    const PlanObstacle& o = in.obstacles[static_cast<size_t>(i)];
    if (o.kind == PlanObstacle::Kind::Goal) continue;
    const float rel = o.s - in.headS;
    const float reach = o.radius + in.headRadius + P.lossOutside + P.step;
    const int first = std::max(0, ToIndex(std::floor((rel - reach) / P.step)));
    const int last = std::min(steps - 1, ToIndex(std::floor((rel + reach) / P.step)));
    for (int k = first; k <= last; ++k) byStep_[static_cast<size_t>(k)].push_back(i);
  }

  score_.assign(static_cast<size_t>(nz), kLost);
  power_.assign(static_cast<size_t>(nz), kLost);
  nextScore_.resize(static_cast<size_t>(nz));
  nextPower_.resize(static_cast<size_t>(nz));
  back_.assign(static_cast<size_t>(steps * nz), -1);
  safe_.assign(static_cast<size_t>(nz), 0);
  nextSafe_.assign(static_cast<size_t>(nz), 0);
  auto& safe = safe_;
  auto& nextSafe = nextSafe_;

  // Step 0 starts from the head itself, off the grid.
  const int headLane = std::clamp(ToIndex(std::round(in.headZ / P.lane)) + half, 0, nz - 1);
  for (int k = 0; k < steps; ++k) {
    std::fill(nextScore_.begin(), nextScore_.end(), kLost);
    std::fill(nextPower_.begin(), nextPower_.end(), kLost);
    std::fill(nextSafe.begin(), nextSafe.end(), 0);
    const float s0 = static_cast<float>(k) * P.step, s1 = s0 + P.step;
    // The obstacles this step can touch at all: a gain counts only in its own step, and nothing
    // further ahead or behind the step than its touch distance counts (the slack keeps rounding
    // on the safe side, so ruling an obstacle out never changes a plan).
    stepObstacles_.clear();
    for (int idx : byStep_[static_cast<size_t>(k)]) {
      const PlanObstacle& o = in.obstacles[static_cast<size_t>(idx)];
      Nearby n;
      n.rel = o.s - in.headS;
      n.z = o.z;
      n.touch = TouchDistance(o, in.headRadius, P);
      n.power = o.power;
      n.gain = o.kind == PlanObstacle::Kind::Gain;
      n.own = n.rel >= s0 && n.rel < s1;
      if (n.gain && !n.own) continue;
      if (n.rel < s0 - n.touch - kSlack || n.rel > s1 + n.touch + kSlack) continue;
      stepObstacles_.push_back(n);
    }
    const float reachSideways = static_cast<float>(P.jump) * P.lane;
    const int fromCount = k == 0 ? 1 : nz;
    for (int ai = 0; ai < fromCount; ++ai) {
      const int a = k == 0 ? headLane : ai;
      float startScore, startPower;
      bool startSafe;
      float za;
      if (k == 0) {
        startScore = startPower = in.power;
        startSafe = in.power >= P.margin;
        za = in.headZ;
      } else {
        if (score_[static_cast<size_t>(a)] == kLost) continue;
        startScore = score_[static_cast<size_t>(a)];
        startPower = power_[static_cast<size_t>(a)];
        startSafe = safe[static_cast<size_t>(a)] != 0;
        za = laneZ(a);
      }
      // Of those, the ones a step from this lane can reach: a step ends within `reachSideways`.
      reachable_.clear();
      for (const Nearby& n : stepObstacles_)
        if (std::fabs(n.z - za) - reachSideways <= n.touch + kSlack) reachable_.push_back(n);
      for (int b = std::max(0, a - P.jump); b <= std::min(nz - 1, a + P.jump); ++b) {
        const float zb = laneZ(b);
        const float zLow = std::min(za, zb), zHigh = std::max(za, zb);
        float p = startPower - in.drainPerUnit * P.step;
        float sc = startScore - in.drainPerUnit * P.step - kTurnCost * static_cast<float>(std::abs(b - a));
        for (const Nearby& n : reachable_) {
          // The step's line lies between zLow and zHigh: an obstacle further to the side than its
          // touch distance is out of reach without measuring.
          if (n.z - zHigh > n.touch + kSlack || zLow - n.z > n.touch + kSlack) continue;
          const float d = SegmentDistance(s0, za, s1, zb, n.rel, n.z);
          if (d >= n.touch) continue;
          if (n.gain) {
            p += n.power;
            sc += n.power;
          } else {
            if (n.own) p += n.power;
            sc += n.power - kLossPenalty;
          }
        }
        const bool ok = startSafe && p >= P.margin;
        if (p < P.margin) sc -= kRunOutCost;
        if (sc > nextScore_[static_cast<size_t>(b)]) {
          nextScore_[static_cast<size_t>(b)] = sc;
          nextPower_[static_cast<size_t>(b)] = p;
          nextSafe[static_cast<size_t>(b)] = ok ? 1 : 0;
          back_[static_cast<size_t>(k * nz + b)] = k == 0 ? -1 : a;
        }
      }
    }
    score_.swap(nextScore_);
    power_.swap(nextPower_);
    safe.swap(nextSafe);
  }

  int best = -1;
  if (goalInReach) {
    const float reach = in.headRadius + kInner * goal->radius - P.goalInside;
    for (int b = 0; b < nz; ++b)
      if (score_[static_cast<size_t>(b)] != kLost && std::fabs(laneZ(b) - goal->z) < reach &&
          (best < 0 || score_[static_cast<size_t>(b)] > score_[static_cast<size_t>(best)]))
        best = b;
    out.reachesGoal = best >= 0;
    if (best < 0) {
      // The goal is out of reach from here: get as close to it as possible.
      float bestValue = kLost;
      for (int b = 0; b < nz; ++b) {
        if (score_[static_cast<size_t>(b)] == kLost) continue;
        const float v = score_[static_cast<size_t>(b)] - 100.0f * std::fabs(laneZ(b) - goal->z);
        if (best < 0 || v > bestValue) best = b, bestValue = v;
      }
    }
  } else {
    for (int b = 0; b < nz; ++b)
      if (score_[static_cast<size_t>(b)] != kLost &&
          (best < 0 || score_[static_cast<size_t>(b)] > score_[static_cast<size_t>(best)]))
        best = b;
  }
  if (best < 0) return false;

  out.power = power_[static_cast<size_t>(best)];
  out.safe = safe[static_cast<size_t>(best)] != 0;
  out.points.resize(static_cast<size_t>(steps + 1));
  int lane = best;
  for (int k = steps - 1; k >= 0; --k) {
    out.points[static_cast<size_t>(k + 1)] = {in.headS + static_cast<float>(k + 1) * P.step, laneZ(lane)};
    lane = back_[static_cast<size_t>(k * nz + lane)];
  }
  out.points[0] = {in.headS, in.headZ};
  return true;
}

float LavaPlanner::LateralAt(const Plan& plan, float s) {
  const auto& p = plan.points;
  if (p.empty()) return 0.0f;
  if (s <= p.front().x) return p.front().y;
  for (size_t i = 1; i < p.size(); ++i) {
    if (s <= p[i].x) {
      const float t = (s - p[i - 1].x) / std::max(p[i].x - p[i - 1].x, 1e-6f);
      return p[i - 1].y + t * (p[i].y - p[i - 1].y);
    }
  }
  return p.back().y;
}

}  // namespace automation
