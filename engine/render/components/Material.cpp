// Material registration and copying.
#include "engine/render/components/Material.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

// Copies a material's look and registers Material for reflection, each from its own hand-written
// field list, so a new look field has to be added to both.
Material::~Material() = default;

void Material::CopyFrom(const Material& other) {
  kind = other.kind;
  color = other.color;
  emission = other.emission;
  glow = other.glow;
  molten = other.molten;
  doubleSided = other.doubleSided;
  transparent = other.transparent;
}

}  // namespace engine

EMBER_REGISTER(Material) {
  using engine::Material;
  // The numbers follow the declaration order of Kind, from Lit 0 to Additive 3, so reordering Kind
  // means renumbering here.
  engine::reflect::RegisterEnum<Material::Kind>("MaterialKind", "engine::Material::Kind",
                                                {{"Lit", 0}, {"Unlit", 1}, {"Emissive", 2}, {"Additive", 3}});
  engine::reflect::Register<Material, engine::Asset>("Material", "engine::Material")
      .Field("kind", &Material::kind)
      .Field("color", &Material::color)
      .Field("emission", &Material::emission)
      .Field("glow", &Material::glow)
      .Field("molten", &Material::molten)
      .Field("doubleSided", &Material::doubleSided)
      .Field("transparent", &Material::transparent);
}
