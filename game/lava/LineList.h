// The lava trail's points, oldest first, with the length of every segment, and the cut that
// gives the newest N units of the trail (the power line).
//
// Outputs go into caller-owned buffers that keep their capacity, so a steady frame allocates
// nothing once the buffers have grown to the trail's size.
#pragma once
#include <vector>

#include <glm/glm.hpp>

class LineList {
 public:
  // Appends a point (and the segment from the previous last point to it).
  void Add(const glm::vec3& value);
  // Moves the last point and refreshes the length of the last segment. Needs one point.
  void UpdateLastValue(const glm::vec3& value);
  void Clear();
  // Makes room for `points` points, so adding up to that many allocates nothing.
  void Reserve(int points);

  int Length() const { return static_cast<int>(positions.size()); }
  // The newest point. Needs one point.
  const glm::vec3& LastValue() const;

  // Copies every point, oldest first, into `out` (resized to Length()); returns out.data().
  const glm::vec3* ToArray(std::vector<glm::vec3>& out) const;

  // The segment in which the trail is cut `target` units before its end: the answer i names the
  // segment positions[i]..positions[i+1], and `last` is the distance of the cut from
  // positions[i+1] towards positions[i] (0 exactly when the cut falls on positions[i+1]). A trail
  // no longer than `target` answers 0 with `last` = its whole length (1 when that is 0).
  int GetDistanceIndex(float target, float& last) const;
  // The points of the newest `target` units of the trail, oldest first, written to `result`
  // (resized to the count); answers the count. Needs two points.
  int GetDistanceArray(float target, std::vector<glm::vec3>& result) const;

  const std::vector<glm::vec3>& Positions() const { return positions; }
  const std::vector<float>& Distances() const { return distances; }

 private:
  std::vector<glm::vec3> positions;
  std::vector<float> distances;  // distances[k] = |positions[k+1] - positions[k]|
};
