// Line renderer points, widths and colours.
#include "engine/render/components/LineRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Stores the polyline's points and expands them on request into world-space positions, widths and
// colours for drawing. The setters keep points exactly as given; useWorldSpace decides only when
// reading whether the object's transform is applied, so switching it reinterprets the stored
// points. WorldPoints and Bounds both start from the stored points and the width settings, so a
// change to how width is worked out must reach both.
LineRenderer::~LineRenderer() = default;

void LineRenderer::SetPositionCount(int count) {
  // resize keeps the capacity when shrinking and only allocates when growing past it.
  positions_.resize(static_cast<size_t>(std::max(count, 0)), glm::vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
  if (index < 0 || index >= PositionCount()) {
    // The flag is never reset, so a bad index used every frame logs once per component.
    if (!warnedIndex_) {
      Log::Warn("line point " + std::to_string(index) + " out of range on '" + GameObject().Name() + "' (" +
                std::to_string(PositionCount()) + " points)");
      warnedIndex_ = true;
    }
    return;
  }
  positions_[static_cast<size_t>(index)] = p;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return glm::vec3(0.0f);
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const glm::vec3* points, int count) {
  // A null array empties the line, whatever the count says.
  if (!points) count = 0;
  SetPositionCount(count);
  if (count > 0) std::copy(points, points + count, positions_.begin());
}

glm::vec3 LineRenderer::WorldPosition(int index) const {
  const glm::vec3 p = GetPosition(index);
  return useWorldSpace ? p : GetTransform().TransformPoint(p);
}

void LineRenderer::WorldPoints(std::vector<glm::vec3>& points, std::vector<float>& widths,
                               std::vector<glm::vec4>& colors) const {
  const int n = PositionCount();
  // Four looped points give five stations, so the closing segment gets its own share of the width
  // curve and colour fade.
  const int stations = (loop && n >= 2) ? n + 1 : n;  // a loop repeats the first point at the end
  points.resize(static_cast<size_t>(stations));
  widths.resize(static_cast<size_t>(stations));
  colors.resize(static_cast<size_t>(stations));
  const glm::mat4 toWorld = useWorldSpace ? glm::mat4(1.0f) : GetTransform().LocalToWorld();
  for (int i = 0; i < stations; ++i) {
    // The wrap sends a loop's extra station back to point 0; with no points the body never runs,
    // so n is not zero here.
    const glm::vec3& p = positions_[static_cast<size_t>(i % n)];
    // Spaced by index, not by distance: five stations get 0, 0.25, 0.5, 0.75 and 1 however far
    // apart they lie. A single point reads the start.
    const float t = stations > 1 ? static_cast<float>(i) / static_cast<float>(stations - 1) : 0.0f;
    points[static_cast<size_t>(i)] = useWorldSpace ? p : glm::vec3(toWorld * glm::vec4(p, 1.0f));
    widths[static_cast<size_t>(i)] = WidthAt(t);
    colors[static_cast<size_t>(i)] = ColorAt(t);
  }
}

BoundingBox LineRenderer::Bounds() const {
  BoundingBox b;
  float widest = 0.0f;
  for (const auto& k : widthCurve.Keys()) widest = std::max(widest, std::abs(k.value));
  // Matches WidthAt, where an empty curve counts as 1.
  if (widthCurve.Keys().empty()) widest = 1.0f;
  // Half the width, as padding around each point: a widest key of 2 with multiplier 0.5 pads by
  // 0.5.
  widest *= std::abs(widthMultiplier) * 0.5f;
  for (int i = 0; i < PositionCount(); ++i) {
    const glm::vec3 p = WorldPosition(i);
    // Padded on all three axes, because a ribbon that faces the camera can spread in any
    // direction.
    b.Encapsulate(p - glm::vec3(widest));
    b.Encapsulate(p + glm::vec3(widest));
  }
  return b;
}

}  // namespace engine

EMBER_REGISTER(LineRenderer) {
  using engine::LineRenderer;
  // These numbers must follow the declaration order of Alignment.
  engine::reflect::RegisterEnum<LineRenderer::Alignment>("LineAlignment", "engine::LineRenderer::Alignment",
                                                         {{"View", 0}, {"TransformZ", 1}, {"TransformY", 2}});
  // The points are not among the registered fields, only the settings that shape and colour the
  // line.
  engine::reflect::Register<LineRenderer, engine::Renderer>("LineRenderer", "engine::LineRenderer")
      .Field("widthCurve", &LineRenderer::widthCurve)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Field("alignment", &LineRenderer::alignment);
}
