// Collider components: a sphere, a box and a convex mesh on a scene object. Triggers report the
// start of a contact to every component of both objects (see Physics.h).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Geometry.h"

namespace engine {

class SceneObject;

// Base of the three colliders. World-space queries use the object's transform as it is now
// (position, rotation and lossy scale), so they are right even between physics steps.
class Collider : public Component {
 public:
  bool isTrigger = false;

  geom::ShapeKind Kind() const { return kind_; }
  // Local space of the object to world space.
  geom::Pose WorldPose() const;
  // The collider's solid in world space. A hull borrows this collider's points.
  geom::Shape WorldShape() const;
  geom::Shape ShapeAt(const geom::Pose& pose) const;
  geom::Aabb Bounds() const;
  // The collider's point nearest to `worldPoint` (the point itself when it is inside).
  glm::vec3 ClosestPoint(glm::vec3 worldPoint) const;
  bool Overlaps(const Collider& other) const;
  // True while the collider takes part in contacts (enabled on an active object).
  bool InSimulation() const { return slot_ != kNoSlot; }

 protected:
  explicit Collider(geom::ShapeKind kind) : kind_(kind) {}
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Physics;
  static constexpr std::uint32_t kNoSlot = 0xffffffffu;
  geom::ShapeKind kind_;
  std::uint32_t slot_ = kNoSlot;  // index in the physics system's table while taking part
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(geom::ShapeKind::Sphere) {}
  glm::vec3 center{0.0f};
  // Scaled by the largest axis of the object's lossy scale (a sphere stays a sphere).
  float radius = 0.5f;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(geom::ShapeKind::Box) {}
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
};

// A convex solid: the hull of `points` (local xyz triples), or, when that list is empty, of the
// vertices of the mesh on the same object as the render layer supplies them through meshPoints.
// The points are read when the collider is first used after it is enabled; after changing
// `points` on an enabled collider call RefreshPoints().
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(geom::ShapeKind::Hull) {}
  std::vector<float> points;
  // Only convex solids are supported; a mesh marked otherwise is treated as its convex hull.
  bool convex = true;

  // Set by the render layer: fills `out` with the local vertices of the object's mesh. Called
  // during a physics step, so it must not add or remove colliders.
  static std::function<bool(const SceneObject&, std::vector<glm::vec3>& out)> meshPoints;

  const std::vector<glm::vec3>& LocalPoints() const {
    if (!loaded_) LoadPoints();
    return local_;
  }
  void RefreshPoints() { loaded_ = false; }
  // Grows whenever the points are read again, so the physics system knows to rebuild the shape.
  std::uint64_t PointsVersion() const { return version_; }

 protected:
  void OnEnable() override;

 private:
  void LoadPoints() const;

  mutable std::vector<glm::vec3> local_;
  mutable bool loaded_ = false;
  mutable std::uint64_t version_ = 0;
};

}  // namespace engine
