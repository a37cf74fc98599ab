// Camera matrices, screen conversions and shake.
#include "engine/render/components/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Application.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Turns the object's position and rotation, the lens settings and the screen size into view and
// projection matrices, screen conversions and pick rays. ViewPosition is the one eye point behind
// View, ScreenToWorldPoint and ScreenPointToRay, so they all move together during a shake. Shake
// fills three private fields, OnLateFrame advances the clock among them, and ShakeAmplitude and
// ShakeOffset derive the current displacement from them on demand, without writing to the
// transform.
Camera::~Camera() = default;

Camera* Camera::Main() {
  World* w = World::Current();
  if (!w) return nullptr;
  SceneObject* o = w->FindWithTag("MainCamera");
  return o ? o->GetComponent<Camera>() : nullptr;
}

float Camera::Aspect() const {
  // Cast before dividing: 1920 by 1080 gives 1.78, where integers would give 1.
  return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

namespace {
// Guards against a near plane at or behind the eye and a far plane on top of it.
void ClipPlanes(const Camera& c, float& n, float& f) {
  n = std::max(c.nearClip, 1e-4f);
  // Keeps the depth range from collapsing: near 0.3 with far 0.1 yields a far plane of 0.3003.
  f = std::max(c.farClip, n * 1.001f);
}
float HalfFovTan(const Camera& c) {
  // The same clamp as in Projection, so unprojected points agree with the matrix; at 180 degrees
  // the tangent would blow up.
  const float fov = std::clamp(c.fieldOfView, 0.01f, 179.0f);
  return std::tan(0.5f * fov * math::kDegToRad);
}
}  // namespace

glm::mat4 Camera::View() const {
  // Built from rotation and position alone, so the object's scale never enters the view.
  const glm::mat4 eye = glm::translate(glm::mat4(1.0f), ViewPosition()) * glm::mat4_cast(GetTransform().Rotation());
  // Our frame looks along +z; GL's view space looks along -z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(eye);
}

glm::mat4 Camera::Projection() const {
  float n, f;
  ClipPlanes(*this, n, f);
  return glm::perspective(std::clamp(fieldOfView, 0.01f, 179.0f) * math::kDegToRad, Aspect(), n, f);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec4 view = View() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = Projection() * view;
  float w = clip.w;
  // A point level with the eye has w near 0; the floor avoids dividing by zero and keeps the sign
  // that tells front from behind.
  if (std::abs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  const glm::vec2 size(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  const glm::vec2 px = (ndc * 0.5f + 0.5f) * size;
  return {px.x, px.y, -view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const glm::vec2 size(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  const glm::vec2 ndc = glm::vec2(screen) / size * 2.0f - 1.0f;
  const float t = HalfFovTan(*this);
  const glm::quat rot = GetTransform().Rotation();
  // Undoes the projection without inverting a matrix: at 60 degrees t is 0.577, so the top edge at
  // depth 10 lies 5.77 above the axis.
  const glm::vec3 local(ndc.x * t * Aspect() * screen.z, ndc.y * t * screen.z, screen.z);
  return ViewPosition() + rot * local;
}

CameraRay Camera::ScreenPointToRay(const glm::vec3& screen) const {
  const glm::vec2 size(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  const glm::vec2 ndc = glm::vec2(screen) / size * 2.0f - 1.0f;
  const float t = HalfFovTan(*this);
  float n, f;
  ClipPlanes(*this, n, f);
  const glm::quat rot = GetTransform().Rotation();
  const glm::vec3 throughNear(ndc.x * t * Aspect() * n, ndc.y * t * n, n);  // view space, +z forward
  CameraRay ray;
  // ClipPlanes keeps n above zero, so this vector has a length to normalize even at the screen
  // centre.
  ray.direction = glm::normalize(rot * throughNear);
  ray.origin = ViewPosition() + rot * throughNear;
  return ray;
}

void Camera::Shake(float amplitude, float duration) {
  if (reducedMotion || amplitude <= 0 || duration <= 0) return;
  // Compares with the decayed strength: a shake of 1.0 is down to 0.25 at half time, so a new 0.3
  // replaces it.
  if (IsShaking() && ShakeAmplitude() > amplitude) return;
  shakeAmplitude_ = amplitude;
  shakeDuration_ = duration;
  shakeTime_ = 0.0f;
}

void Camera::StopShake() {
  shakeAmplitude_ = 0.0f;
  shakeDuration_ = 0.0f;
  shakeTime_ = 0.0f;
}

// The duration test also protects the division in ShakeAmplitude after StopShake has zeroed the
// fields.
bool Camera::IsShaking() const { return shakeDuration_ > 0 && shakeTime_ < shakeDuration_; }

float Camera::ShakeAmplitude() const {
  if (!IsShaking()) return 0.0f;
  const float left = 1.0f - shakeTime_ / shakeDuration_;
  return shakeAmplitude_ * left * left;  // eases out instead of stopping dead
}

glm::vec3 Camera::ShakeOffset() const {
  // Checked here as well as in Shake, so switching the setting on stills a shake already running.
  if (reducedMotion) return glm::vec3(0.0f);
  const float a = ShakeAmplitude();
  if (a <= 0) return glm::vec3(0.0f);
  // Fixed incommensurate frequencies rather than the random source: a shake must not change the
  // game's random sequence, or runs with and without reduced motion would diverge.
  const float t = shakeTime_;
  // The weights add up to 1, which keeps each axis within plus or minus a.
  const float sx = 0.6f * std::sin(t * 41.0f) + 0.4f * std::sin(t * 23.7f + 1.3f);
  const float sy = 0.6f * std::sin(t * 37.3f + 0.7f) + 0.4f * std::sin(t * 19.1f + 2.1f);
  const glm::quat rot = GetTransform().Rotation();
  // Rotated into the camera's frame, so the view slides sideways and up or down but not along its
  // axis.
  return rot * glm::vec3(sx * a, sy * a, 0.0f);
}

glm::vec3 Camera::ViewPosition() const { return GetTransform().Position() + ShakeOffset(); }

void Camera::OnLateFrame() {
  if (!IsShaking()) return;
  shakeTime_ += Time::DeltaTime();
  if (shakeTime_ >= shakeDuration_) StopShake();
}

}  // namespace engine

EMBER_REGISTER(Camera) {
  engine::reflect::Register<engine::Camera, engine::Component>("Camera", "engine::Camera")
      .Field("fieldOfView", &engine::Camera::fieldOfView)
      .Field("nearClip", &engine::Camera::nearClip)
      .Field("farClip", &engine::Camera::farClip)
      .Field("clearColor", &engine::Camera::clearColor);
}
