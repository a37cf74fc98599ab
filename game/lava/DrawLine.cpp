// The trail and power lines.
#include "game/lava/DrawLine.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/framework/RefCheck.h"

void DrawLine::OnCreate() {
  lineRenderer = GetComponent<engine::LineRenderer>();
  Need(lineRenderer, "DrawLine's line renderer").widthCurve = curve;
  Need(powerLine, "DrawLine.powerLine").widthCurve = curve;
}

HeadNode& DrawLine::headPoint() const {
  return Need(Need(Lava::Active, "Lava.Active").head(), "Lava.head");
}

void DrawLine::Initialize() {
  const glm::vec3 p = headPoint().GetTransform().LocalPosition();
  lineList.Clear();
  // Room for a long run's trail before it starts, so the trail grows in play without allocating
  // (the buffers keep their capacity from run to run; a longer trail still grows them).
  lineList.Reserve(kReservedPoints);
  powerPoints.reserve(kReservedPoints);
  lineList.Add(p);
  lineList.Add(p);
  for (engine::LineRenderer* r : {lineRenderer.Get(), powerLine.Get()}) {
    // Growing the point list and shrinking it again leaves its capacity behind.
    Need(r, "DrawLine's line renderers").SetPositionCount(kReservedPoints);
    r->SetPositionCount(2);
    r->SetPosition(0, p);
    r->SetPosition(1, p);
  }
}

void DrawLine::GameUpdate() {
  HeadNode& head = headPoint();
  // The head has not updated yet in this lava update: this is the turn of the previous one.
  const bool turned = head.isChangeAngle();
  const glm::vec3 p = head.GetTransform().LocalPosition();
  // A run that skipped Initialize (the developer key straight to Playing) starts its trail here
  // instead of failing on an empty list.
  if (lineList.Length() < 2) {
    lineList.Clear();
    lineList.Add(p);
    lineList.Add(p);
  }
  if (turned)
    lineList.Add(p);
  else
    lineList.UpdateLastValue(p);

  engine::LineRenderer& trail = Need(lineRenderer, "DrawLine's line renderer");
  trail.SetPositions(lineList.Positions().data(), lineList.Length());

  engine::LineRenderer& power = Need(powerLine, "DrawLine.powerLine");
  const float curPower = Need(Lava::Active->behaviour(), "Lava.behaviour").curPower;
  if (curPower <= 0.0f) {
    power.SetPositionCount(0);
    return;
  }
  const int n = lineList.GetDistanceArray(curPower / zoomOut, powerPoints);
  power.SetPositions(powerPoints.data(), n);
}

EMBER_REGISTER(DrawLine) {
  engine::reflect::Register<DrawLine, engine::Component>("DrawLine", "DrawLine")
      .Field("curve", &DrawLine::curve)
      .Field("powerLine", &DrawLine::powerLine)
      .Field("zoomOut", &DrawLine::zoomOut);
}
