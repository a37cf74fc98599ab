// Transform maths and hierarchy edits.
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

// Stores only local position, rotation and scale, and works out world values by walking parent_ up
// to the root on each call, so there is no cache to invalidate. World setters convert into the
// parent's space and write the local value. Changes of parent keep parent_ and the parent's
// children_ in step, then have the owner refresh its active state; SetParent also reports to the
// World.
glm::vec3 Transform::LocalEulerAngles() const { return math::QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { localRotation_ = math::EulerToQuat(d); }

// Scale applies first, then rotation, then translation: unrotated, with scale 2 and position (5,
// 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorld() const {
  glm::mat4 m = LocalMatrix();
  // Each ancestor multiplies from the left, so the root's matrix is applied last.
  for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Transform::Position() const {
  if (!parent_) return localPosition_;
  return glm::vec3(parent_->LocalToWorld() * glm::vec4(localPosition_, 1.0f));
}

void Transform::SetPosition(const glm::vec3& p) {
  if (!parent_) {
    localPosition_ = p;
    return;
  }
  // The parent's matrix must be invertible, so no scale on its chain may be zero.
  localPosition_ = glm::vec3(parent_->WorldToLocal() * glm::vec4(p, 1.0f));
}

// Multiplies the rotations alone, which keeps scale out of the result.
glm::quat Transform::Rotation() const {
  glm::quat q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return glm::normalize(q);
}

void Transform::SetRotation(const glm::quat& q) {
  if (!parent_) {
    localRotation_ = glm::normalize(q);
    return;
  }
  // Solves parent * local = q for local.
  localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * q);
}

glm::vec3 Transform::EulerAngles() const { return math::QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(math::EulerToQuat(d)); }

// Multiplies per axis and ignores rotation, so it is only approximate for a rotated child under
// uneven scale.
glm::vec3 Transform::LossyScale() const {
  glm::vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
void Transform::SetForward(const glm::vec3& dir) { SetRotation(math::LookRotation(dir, glm::vec3(0, 1, 0))); }

void Transform::Translate(const glm::vec3& delta, Space space) {
  if (space == Space::Self)
    SetPosition(Position() + TransformDirection(delta));
  else
    SetPosition(Position() + delta);
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
  const glm::quat r = math::EulerToQuat(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    localRotation_ = glm::normalize(localRotation_ * r);
  else
    SetRotation(r * Rotation());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(LocalToWorld() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(WorldToLocal() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
  return glm::inverse(Rotation()) * d;
}

// Leaves the local values and the World's root list alone; callers handle the roots.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
  owner_->RefreshActiveInHierarchy();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // Read before detaching, because afterwards the chain no longer yields the old world values.
  const bool wasActive = owner_->ActiveInHierarchy();
  const glm::vec3 wp = Position();
  const glm::quat wr = Rotation();
  const glm::vec3 ws = LossyScale();
  const bool wasRoot = parent_ == nullptr;
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  owner_->RefreshActiveInHierarchy();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // World scale 6 under a parent of scale 2 gives local 3; a zero parent axis keeps the world
    // value instead of dividing by zero.
    glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
    localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  // Comes last because it can run create, enable or disable hooks, which then see the final parent
  // and placement.
  owner_->World().OnReparented(*owner_, wasRoot, wasActive);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::SiblingIndex() const {
  if (!parent_) return owner_->World().RootIndex(*owner_);
  const auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal, so the index counts the other siblings: moving A to 2 in A, B, C
  // gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Takes the first child matching each name and does not backtrack: with two children "a", "a/b"
// fails if only the second holds "b". Empty segments are skipped, and an empty path returns this
// object.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* c : cur->children_)
      if (c->owner_->Name() == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

}  // namespace engine
