// Scene lighting and point lights: registration and how they land in the draw list.
#include "engine/render/components/Lighting.h"

#include <cmath>
#include <cstdint>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/backend/RenderList.h"

namespace engine {

SceneLighting::~SceneLighting() = default;
PointLight::~PointLight() = default;

const SceneLighting* SceneLighting::Find(const World& world) {
  const SceneLighting* found = world.FindComponent<SceneLighting>();
  // FindComponent skips inactive objects but not disabled components; take the first enabled.
  if (!found || found->IsActiveAndEnabled()) return found;
  static thread_local std::vector<SceneLighting*> all;
  all.clear();
  world.FindComponents(all);
  for (const SceneLighting* l : all)
    if (l->IsActiveAndEnabled()) return l;
  return nullptr;
}

void SceneLighting::ApplyTo(RenderList& list) const {
  list.light.direction = sunDirection;
  list.light.color = sunColor * sunIntensity;
  list.light.ambient = ambient;
  list.fog.enabled = fog && fogEnd > fogStart;
  list.fog.color = fogColor;
  list.fog.start = fogStart;
  list.fog.end = fogEnd;
  if (overrideClearColor) list.camera.clearColor = clearColor;
  list.glow.intensity = glowIntensity;
  list.glow.vignette = vignette;
}

void SceneLighting::ApplyDefaults(RenderList& list) {
  namespace d = lighting_defaults;
  list.light.direction = d::kSunDirection;
  list.light.color = d::kSunColor * d::kSunIntensity;
  list.light.ambient = d::kAmbient;
  // Fog towards whatever the camera clears to, so the far end melts into the background.
  list.fog.enabled = true;
  list.fog.color = glm::vec3(list.camera.clearColor);
  list.fog.start = d::kFogStart;
  list.fog.end = d::kFogEnd;
  list.glow.intensity = d::kGlowIntensity;
  list.glow.vignette = d::kVignette;
}

namespace {

// A number for where an object sits in its scene: the names and sibling places from it up to
// the root. The same scene gives the same numbers in every run and every world of a process,
// unlike a handle index, which depends on what the process created and freed before.
std::uint32_t PlaceInScene(const Transform& leaf) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  const auto mix = [&h](std::uint32_t byte) {
    h ^= byte;
    h *= 16777619u;
  };
  for (const Transform* t = &leaf; t; t = t->Parent()) {
    for (const char c : t->Object().Name()) mix(static_cast<unsigned char>(c));
    const auto place = static_cast<std::uint32_t>(t->SiblingIndex());
    for (int shift = 0; shift < 32; shift += 8) mix((place >> shift) & 0xFFu);
  }
  return h;
}

}  // namespace

glm::vec3 PointLight::ColorAt(float t) const {
  float k = intensity;
  if (flicker > 0.0f) {
    // Two incommensurate sines read as an irregular flame; the phase comes from the object's
    // place in the scene, so neighbouring fires do not breathe in step and a frame looks the
    // same whatever ran before it.
    const float phase = static_cast<float>(PlaceInScene(GetTransform()) % 97u) * 0.61f;
    const float wave = 0.6f * std::sin(t * 7.3f + phase) + 0.4f * std::sin(t * 12.9f + 2.1f * phase);
    k *= 1.0f + 0.35f * flicker * wave;
  }
  return color * (k > 0.0f ? k : 0.0f);
}

glm::vec3 PointLight::WorldPosition() const {
  return GetTransform().TransformPoint(offset);
}

}  // namespace engine

EMBER_REGISTER(SceneLighting) {
  using engine::SceneLighting;
  engine::reflect::Register<SceneLighting, engine::Component>("SceneLighting", "engine::SceneLighting")
      .Field("sunDirection", &SceneLighting::sunDirection)
      .Field("sunColor", &SceneLighting::sunColor)
      .Field("sunIntensity", &SceneLighting::sunIntensity)
      .Field("ambient", &SceneLighting::ambient)
      .Field("fog", &SceneLighting::fog)
      .Field("fogColor", &SceneLighting::fogColor)
      .Field("fogStart", &SceneLighting::fogStart)
      .Field("fogEnd", &SceneLighting::fogEnd)
      .Field("overrideClearColor", &SceneLighting::overrideClearColor)
      .Field("clearColor", &SceneLighting::clearColor)
      .Field("glowIntensity", &SceneLighting::glowIntensity)
      .Field("vignette", &SceneLighting::vignette);
}

EMBER_REGISTER(PointLight) {
  using engine::PointLight;
  engine::reflect::Register<PointLight, engine::Component>("PointLight", "engine::PointLight")
      .Field("color", &PointLight::color)
      .Field("intensity", &PointLight::intensity)
      .Field("range", &PointLight::range)
      .Field("offset", &PointLight::offset)
      .Field("flicker", &PointLight::flicker);
}
