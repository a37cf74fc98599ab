// How a surface looks, as a data asset (Assets/Materials/*.json): lighting kind, colour,
// emission and glow. Renderers share materials; InstanceMaterial (Renderer.h) gives one its own copy.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

class Material : public Asset {
 public:
  enum class Kind {
    Lit,       // shaded by the scene light
    Unlit,     // flat colour
    Emissive,  // lit, plus its emission added on top (hot stones, lava)
    Additive,  // added to what is behind it (glows, sparks); never writes depth
  };

  ~Material() override;  // out of line: keeps this type's registration linked in

  Kind kind = Kind::Lit;
  glm::vec4 color{1.0f};      // linear RGBA; alpha below 1 draws blended
  glm::vec3 emission{0.0f};   // linear RGB added to the lit colour
  float glow = 0.0f;          // 0..1, how much the surface feeds the bloom
  float molten = 0.0f;        // 0..1, animated molten crust over the uvs (lava)
  bool doubleSided = false;
  bool transparent = false;   // blends even at full alpha (per-vertex alpha, glow masks)

  // Copies the look (not the asset path).
  void CopyFrom(const Material& other);
  float ClampedGlow() const { return glow < 0 ? 0 : (glow > 1 ? 1 : glow); }
  bool IsTransparent() const { return kind == Kind::Additive || transparent || color.a < 1.0f; }
};

}  // namespace engine
