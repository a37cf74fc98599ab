// The view into the world: a perspective camera on a scene object (it looks along the object's
// +z), its matrices for the current screen size, conversions between world and screen points,
// and a decaying shake that eruptions and impacts use.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A half-line from the camera through a screen point.
struct CameraRay {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  ~Camera() override;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  glm::vec4 clearColor{0.05f, 0.04f, 0.04f, 1.0f};

  // Players who ask for less motion get no shakes (set from the settings or --reduced-motion).
  static inline bool reducedMotion = false;

  // The camera on the first active object tagged "MainCamera" in the current world, or nullptr.
  static Camera* Main();

  float Aspect() const;  // Screen width / height
  // World to view space (the GL convention: the camera looks down -z), shake included.
  glm::mat4 View() const;
  // View to clip space, depth -1..1.
  glm::mat4 Projection() const;
  glm::mat4 ViewProjection() const { return Projection() * View(); }

  // Pixels from the lower left of the screen; z is the distance in front of the camera along its
  // view axis (negative behind it, where x and y come out mirrored).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // The inverse: screen x, y in pixels and z as the distance along the view axis.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  // From the near plane through the pixel (z of the argument is ignored).
  CameraRay ScreenPointToRay(const glm::vec3& screen) const;
  CameraRay ScreenPointToRay(const glm::vec2& screen) const { return ScreenPointToRay(glm::vec3(screen, 0.0f)); }

  // Starts a shake of `amplitude` world units that fades out over `duration` seconds of game
  // time. A weaker shake does not cut a stronger one short. Nothing happens with reducedMotion.
  void Shake(float amplitude, float duration);
  void StopShake();
  bool IsShaking() const;
  // The current shake amplitude after decay (0 when still).
  float ShakeAmplitude() const;
  // World-space offset of the view this frame (zero with reducedMotion). The transform itself
  // never moves, so game code reading the camera position is not shaken.
  glm::vec3 ShakeOffset() const;
  // Where the view is taken from: the transform's position plus the shake offset.
  glm::vec3 ViewPosition() const;

 protected:
  void OnLateFrame() override;

 private:
  float shakeAmplitude_ = 0.0f;
  float shakeDuration_ = 0.0f;
  float shakeTime_ = 0.0f;
};

}  // namespace engine
