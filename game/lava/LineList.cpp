// The trail's point list and its cut from the newest end.
#include "game/lava/LineList.h"

#include <stdexcept>

// Keeps a trail as points plus one stored length per segment, and cuts it at a distance measured
// back from the newest point. Add, UpdateLastValue and Clear change both vectors together, so
// there is one length fewer than points once a point exists. GetDistanceIndex relies on that
// pairing when it walks the lengths backwards, and GetDistanceArray turns its answer into points.
void LineList::Add(const glm::vec3& value) {
  if (!positions.empty()) distances.push_back(glm::distance(value, positions.back()));
  positions.push_back(value);
}

void LineList::UpdateLastValue(const glm::vec3& value) {
  if (positions.empty()) throw std::out_of_range("LineList.UpdateLastValue on an empty trail");
  const size_t n = positions.size();
  if (n >= 2) distances.back() = glm::distance(value, positions[n - 2]);
  positions.back() = value;
}

void LineList::Clear() {
  positions.clear();
  distances.clear();
}

void LineList::Reserve(int points) {
  // A negative count cast to size_t would become a huge request.
  if (points <= 0) return;
  positions.reserve(static_cast<size_t>(points));
  distances.reserve(static_cast<size_t>(points));
}

const glm::vec3& LineList::LastValue() const {
  if (positions.empty()) throw std::out_of_range("LineList.LastValue of an empty trail");
  return positions.back();
}

const glm::vec3* LineList::ToArray(std::vector<glm::vec3>& out) const {
  out.assign(positions.begin(), positions.end());
  return out.data();
}

int LineList::GetDistanceIndex(float target, float& last) const {
  last = 0.0f;
  float sum = 0.0f;
  for (int i = static_cast<int>(positions.size()) - 2; i >= 0; --i) {
    const float d = distances[static_cast<size_t>(i)];
    // With lengths 3 and 4 (oldest first), target 5 passes the 4, then stops at i = 0 with last =
    // 1. Target 4 also stops at i = 0, but with last = 0, because an exact fit is not greater.
    if (sum + d > target) {
      last = target - sum;
      return i;
    }
    sum += d;
  }
  last = sum == 0.0f ? 1.0f : sum;
  return 0;
}

int LineList::GetDistanceArray(float target, std::vector<glm::vec3>& result) const {
  const int n = static_cast<int>(positions.size());
  if (n < 2) throw std::out_of_range("LineList.GetDistanceArray needs two points");
  float last = 0.0f;
  const int i = GetDistanceIndex(target, last);
  const glm::vec3& a = positions[static_cast<size_t>(i)];
  const glm::vec3& b = positions[static_cast<size_t>(i) + 1];
  if (last != 0.0f) {
    const glm::vec3 d = b - a;
    const float len = glm::length(d);
    // Coincident points have no direction; dividing by their zero length would give NaN.
    const glm::vec3 unit = len > 0.0f ? d / len : glm::vec3(0.0f);
    result.resize(static_cast<size_t>(n - i));
    result[0] = b - last * unit;
    std::copy(positions.begin() + i + 1, positions.end(), result.begin() + 1);
    return n - i;
  }
  // The cut falls on b itself, so b opens the result and no interpolated point is added.
  result.assign(positions.begin() + i + 1, positions.end());
  return n - i - 1;
}
