// Renderer materials and registration of the abstract base.
#include "engine/render/components/Renderer.h"

#include "engine/core/TypeRegistry.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::SetMaterial(Material* m) {
  material = m;
  // Destroys the own copy, so a pointer kept from InstanceMaterial dangles after this call.
  instance_.reset();
}

Material* Renderer::InstanceMaterial() {
  if (!instance_) {
    instance_ = std::make_unique<Material>();
    // The copy is a snapshot: later edits to the shared material do not reach it, and without one
    // it keeps a new Material's defaults.
    if (Material* shared = material.Get()) instance_->CopyFrom(*shared);
  }
  return instance_.get();
}

}  // namespace engine

EMBER_REGISTER(Renderer) {
  engine::reflect::Register<engine::Renderer, engine::Component>("Renderer", "engine::Renderer")
      .Field("material", &engine::Renderer::material)
      .Field("sortingOrder", &engine::Renderer::sortingOrder);
}
