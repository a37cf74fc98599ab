// Scene light as data: one SceneLighting per scene (sun, ambient, fog, clear colour, glow) and
// any number of PointLight components (lava, vents, fires). The render system reads them into the
// draw list each frame; a scene without a SceneLighting gets the warm defaults below.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class RenderList;
class World;

// The look of a scene that has no SceneLighting of its own: a low warm sun, a dusky ambient and a
// dark warm background the far end of a level fades into.
namespace lighting_defaults {
inline constexpr glm::vec3 kSunDirection{0.35f, -1.0f, 0.45f};
inline constexpr glm::vec3 kSunColor{1.0f, 0.86f, 0.74f};
inline constexpr float kSunIntensity = 0.85f;
inline constexpr glm::vec3 kAmbient{0.24f, 0.2f, 0.22f};
inline constexpr glm::vec4 kClearColor{0.07f, 0.05f, 0.055f, 1.0f};
inline constexpr float kFogStart = 26.0f;
inline constexpr float kFogEnd = 70.0f;
inline constexpr float kGlowIntensity = 1.0f;
inline constexpr float kVignette = 0.3f;
}  // namespace lighting_defaults

class SceneLighting : public Component {
 public:
  ~SceneLighting() override;

  glm::vec3 sunDirection = lighting_defaults::kSunDirection;  // the way the light travels
  glm::vec3 sunColor = lighting_defaults::kSunColor;
  float sunIntensity = lighting_defaults::kSunIntensity;
  glm::vec3 ambient = lighting_defaults::kAmbient;
  bool fog = true;
  glm::vec3 fogColor{lighting_defaults::kClearColor};  // usually the clear colour
  float fogStart = lighting_defaults::kFogStart;
  float fogEnd = lighting_defaults::kFogEnd;
  // When set, the screen is cleared to clearColor whatever the camera says.
  bool overrideClearColor = true;
  glm::vec4 clearColor = lighting_defaults::kClearColor;
  float glowIntensity = lighting_defaults::kGlowIntensity;
  float vignette = lighting_defaults::kVignette;

  // The first active, enabled SceneLighting of the world, or nullptr.
  static const SceneLighting* Find(const World& world);
  // Writes this lighting into the list's frame-wide state.
  void ApplyTo(RenderList& list) const;
  // The same for a scene without a SceneLighting (the camera's clear colour is kept).
  static void ApplyDefaults(RenderList& list);
};

// Warm light around a glowing thing. It reaches `range` world units from the object (plus
// `offset` in the object's frame) and fades smoothly to nothing there; `flicker` 0..1 makes it
// breathe like a fire.
class PointLight : public Component {
 public:
  ~PointLight() override;

  glm::vec3 color{1.0f, 0.5f, 0.15f};
  float intensity = 1.5f;
  float range = 5.0f;
  glm::vec3 offset{0.0f, 0.5f, 0.0f};
  float flicker = 0.0f;

  // Light colour times intensity at game time `t` (the flicker, if any, applied).
  glm::vec3 ColorAt(float t) const;
  glm::vec3 WorldPosition() const;
};

}  // namespace engine
