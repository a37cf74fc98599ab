// Draws the lava's trail through the head's past positions, and the power line over the trail's
// newest part, as long as the power allows (`zoomOut` power units per unit of length).
//
// A point is added only in updates that follow a turn; otherwise the newest point follows the
// head, so a straight run is one segment. Both lines are drawn in the lava root's frame.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/render/components/LineRenderer.h"
#include "game/core/IUpdate.h"
#include "game/lava/LineList.h"

class HeadNode;

class DrawLine : public engine::Component, public IUpdate {
 public:
  engine::Curve curve;                          // width curve of both lines
  engine::Ref<engine::LineRenderer> powerLine;  // the power line's renderer
  float zoomOut = 1.0f;                         // power units per unit of power-line length

  void Initialize();
  void GameUpdate() override;

  const LineList& Trail() const { return lineList; }
  engine::LineRenderer* TrailRenderer() const { return lineRenderer.Get(); }

 protected:
  void OnCreate() override;

 private:
  HeadNode& headPoint() const;

  // Trail points the buffers have room for from the start of a run.
  static constexpr int kReservedPoints = 4096;

  engine::Ref<engine::LineRenderer> lineRenderer;
  LineList lineList;
  // Reused every update so a steady frame allocates nothing.
  std::vector<glm::vec3> powerPoints;
};
