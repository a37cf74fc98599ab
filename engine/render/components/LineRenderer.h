// A polyline drawn as a ribbon (facing the camera or lying in the object's plane): points
// (world or local), a width curve along the line and colours from start to end. Setting the
// points again with a count that does not grow allocates nothing, so a line that follows
// something every frame is free to update.
#pragma once
#include <vector>
#include <cstddef>  // Curve.h needs ::size_t
#include <initializer_list>

#include "engine/core/Curve.h"
#include "engine/render/components/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  // Which way the ribbon faces: towards the camera, or along the object's +z (an object turned
  // so +z points up lays the ribbon flat on the ground), or flat in the object's xz plane
  // (TransformY: a stream on the ground drawn by an object that keeps its rotation).
  enum class Alignment { View, TransformZ, TransformY };

  ~LineRenderer() override;

  Curve widthCurve;              // over [0, 1] along the line; empty reads as 1
  float widthMultiplier = 1.0f;
  glm::vec4 startColor{1.0f};
  glm::vec4 endColor{1.0f};
  bool useWorldSpace = true;     // false: points are in this object's local frame
  bool loop = false;             // joins the last point back to the first
  Alignment alignment = Alignment::View;

  void SetPositionCount(int count);  // new points start at the origin; negative reads as 0
  int PositionCount() const { return static_cast<int>(positions_.size()); }
  void SetPosition(int index, const glm::vec3& p);  // out of range: ignored (logged once)
  glm::vec3 GetPosition(int index) const;           // out of range: the origin
  void SetPositions(const glm::vec3* points, int count);
  const std::vector<glm::vec3>& Positions() const { return positions_; }
  glm::vec3 WorldPosition(int index) const;  // the point in world space whatever useWorldSpace says

  // Width and colour at `t` in [0, 1] along the line.
  float WidthAt(float t) const { return widthCurve.Evaluate(t) * widthMultiplier; }
  glm::vec4 ColorAt(float t) const { return startColor + (endColor - startColor) * t; }

  // The points in world space with the width and colour at each, for the draw list (the
  // vectors are reused: no allocation once they are large enough).
  void WorldPoints(std::vector<glm::vec3>& points, std::vector<float>& widths, std::vector<glm::vec4>& colors) const;
  BoundingBox Bounds() const override;

 private:
  std::vector<glm::vec3> positions_;
  bool warnedIndex_ = false;
};

}  // namespace engine
