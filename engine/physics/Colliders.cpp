// Collider components: world-space shapes from the object's transform, joining and leaving the
// physics system with the component's enabled state, and their registration for scene data.
#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Turns a collider's local settings and its object's current transform into world-space geometry,
// and answers bounds, nearest-point and overlap queries from that. Each query goes through
// WorldShape, which builds the shape afresh, so no transform is cached here. Mesh points are the
// exception: they stay cached until RefreshPoints or the next enable.
std::function<bool(const SceneObject&, std::vector<glm::vec3>& out)> MeshCollider::meshPoints;

namespace {
float MaxAbs(const glm::vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }
}  // namespace

geom::Pose Collider::WorldPose() const {
  const Transform& t = GetTransform();
  return geom::Pose::From(t.Position(), t.Rotation(), t.LossyScale());
}

geom::Shape Collider::ShapeAt(const geom::Pose& pose) const {
  switch (kind_) {
    case geom::ShapeKind::Sphere: {
      const auto& s = static_cast<const SphereCollider&>(*this);
      // Absolute values keep the radius non-negative under mirrored scale: radius 0.5 with scale
      // (1, -3, 2) gives 1.5.
      return geom::Shape::Of(geom::Sphere{pose.Apply(s.center), std::abs(s.radius) * MaxAbs(pose.scale)});
    }
    case geom::ShapeKind::Box: {
      const auto& b = static_cast<const BoxCollider&>(*this);
      // Box takes half extents: size (2, 1, 1) with scale (1, -3, 2) gives (1, 1.5, 1).
      return geom::Shape::Of(geom::Box{pose.Apply(b.center), pose.rotation, glm::abs(pose.scale * b.size) * 0.5f});
    }
    case geom::ShapeKind::Hull:
      break;
  }
  // LocalPoints may load the points here. The hull keeps a pointer into that list, so it must not
  // be used after the points are reloaded or the collider is gone.
  const auto& pts = static_cast<const MeshCollider&>(*this).LocalPoints();
  return geom::Shape::Of(geom::Hull{pts.data(), pts.size(), pose});
}

geom::Shape Collider::WorldShape() const { return ShapeAt(WorldPose()); }

geom::Aabb Collider::Bounds() const { return geom::Bounds(WorldShape()); }

glm::vec3 Collider::ClosestPoint(glm::vec3 worldPoint) const { return geom::ClosestPoint(WorldShape(), worldPoint); }

bool Collider::Overlaps(const Collider& other) const {
  const geom::Shape a = WorldShape();
  const geom::Shape b = other.WorldShape();
  if (a.Empty() || b.Empty()) return false;
  return geom::Overlap(a, b);
}

void Collider::OnEnable() { Physics::Instance().Add(*this); }
void Collider::OnDisable() { Physics::Instance().Remove(*this); }
// Ending a component can run both the disable and destroy hooks, so Remove must accept a collider
// that has already left.
void Collider::OnDestroy() { Physics::Instance().Remove(*this); }

void MeshCollider::OnEnable() {
  loaded_ = false;  // scene data or a new mesh may have arrived while it was off
  Collider::OnEnable();
}

void MeshCollider::LoadPoints() const {
  // Set even if no points turn up, so an empty result is not retried on every query.
  loaded_ = true;
  ++version_;
  local_.clear();
  if (!points.empty()) {
    if (points.size() % 3 != 0)
      Log::Warn("MeshCollider on '" + GameObject().Name() + "': points is not a list of xyz triples; the rest is ignored");
    // With 8 floats this reads two triples and drops the last two values.
    for (std::size_t i = 0; i + 2 < points.size(); i += 3) local_.emplace_back(points[i], points[i + 1], points[i + 2]);
  } else if (meshPoints) {
    // A failed supplier may have left partial output, which is discarded.
    if (!meshPoints(GameObject(), local_)) local_.clear();
  }
  if (!convex && !local_.empty())
    Log::Warn("MeshCollider on '" + GameObject().Name() + "' is not convex; its convex hull is used");
}

}  // namespace engine

EMBER_REGISTER(Collider) {
  engine::reflect::Register<engine::Collider, engine::Component>("Collider", "engine.Collider")
      .Field("isTrigger", &engine::Collider::isTrigger);
}

EMBER_REGISTER(SphereCollider) {
  engine::reflect::Register<engine::SphereCollider, engine::Collider>("SphereCollider", "engine.SphereCollider")
      .Field("center", &engine::SphereCollider::center)
      .Field("radius", &engine::SphereCollider::radius);
}

EMBER_REGISTER(BoxCollider) {
  engine::reflect::Register<engine::BoxCollider, engine::Collider>("BoxCollider", "engine.BoxCollider")
      .Field("center", &engine::BoxCollider::center)
      .Field("size", &engine::BoxCollider::size);
}

// The cached points are not registered, so a clone loads its own from the copied fields.
EMBER_REGISTER(MeshCollider) {
  engine::reflect::Register<engine::MeshCollider, engine::Collider>("MeshCollider", "engine.MeshCollider")
      .Field("points", &engine::MeshCollider::points)
      .Field("convex", &engine::MeshCollider::convex);
}
