// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
// World values are computed from the parent chain on demand (hierarchies here are shallow).
#pragma once
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

enum class Space { World = 0, Self = 1 };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return *owner_; }

  // Local values, relative to the parent.
  const glm::vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
  const glm::quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
  const glm::vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s) { localScale_ = s; }
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World values.
  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 EulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 LossyScale() const;  // product of the scales up the chain
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const;

  glm::vec3 Forward() const;  // +z of the world rotation
  glm::vec3 Up() const;       // +y
  glm::vec3 Right() const;    // +x
  // Turns the object so its forward axis points along `dir`, with the world's up as up.
  void SetForward(const glm::vec3& dir);

  // Moves by `delta` measured in the object's own axes (Self) or the world's axes.
  void Translate(const glm::vec3& delta, Space space = Space::Self);
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;  // rotation only
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

  // Hierarchy. Re-parenting keeps the world values (worldStays) or the local ones.
  Transform* Parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // Room for `count` children, so parenting that many here allocates nothing (for objects that
  // gather children during play, readied before it).
  void ReserveChildren(int count) {
    if (count > 0) children_.reserve(static_cast<size_t>(count));
  }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform& other) const;  // true for itself too
  // The descendant at "a/b/c" (child names matched exactly, from this object down), or nullptr.
  Transform* Find(std::string_view path) const;

 private:
  friend class SceneObject;
  friend class World;
  void DetachFromParent();

  SceneObject* owner_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
