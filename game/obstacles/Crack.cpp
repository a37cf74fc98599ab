// Crack segment openness and corners.
#include "game/obstacles/Crack.h"

#include <stdexcept>
#include <string>

#include "engine/core/TypeRegistry.h"
#include "game/framework/RefCheck.h"

// Translates openness to and from inverted blend shape weights, and keeps the renderers on only
// while some shape is open. SetBlendShape writes surface and mask alike, then has ShowIfOpen
// recheck the surface's weights.
float Crack::GetBlendShape(int index) const {
  return 100.0f - Need(_crack, "Crack._crack").GetBlendShapeWeight(index);
}

void Crack::SetBlendShape(int index, float value) {
  Need(_crack, "Crack._crack").SetBlendShapeWeight(index, 100.0f - value);
  Need(_crackMask, "Crack._crackMask").SetBlendShapeWeight(index, 100.0f - value);
  ShowIfOpen();
}

void Crack::Wake() {
  if (engine::SkinnedMeshRenderer* mask = _crackMask.Get()) mask->GetMesh();
  ShowIfOpen();
}

void Crack::ShowIfOpen() {
  engine::SkinnedMeshRenderer* surface = _crack.Get();
  engine::SkinnedMeshRenderer* mask = _crackMask.Get();
  if (!surface) return;
  bool open = false;
  // One weight below 100 is enough, so the scan stops there. With a blendShapeCount of 0 nothing
  // counts as open and the segment stays hidden.
  for (int i = 0; i < blendShapeCount && !open; ++i) open = surface->GetBlendShapeWeight(i) < 100.0f;
  surface->SetEnabled(open);
  if (mask) mask->SetEnabled(open);
}

engine::Transform& Crack::Corner(int index) const {
  // CrackOpen asks for corner size() - 1, which is -1 on a segment without corners, so that case
  // raises here.
  if (index < 0 || static_cast<size_t>(index) >= corners.size())
    throw std::out_of_range(GameObject().Name() + ": no corner " + std::to_string(index));
  return Need(corners[static_cast<size_t>(index)], "Crack corner").GetTransform();
}

EMBER_REGISTER(Crack) {
  engine::reflect::Register<Crack, engine::Component>("Crack", "Crack")
      .Field("length", &Crack::length)
      .Field("blendShapeCount", &Crack::blendShapeCount)
      .Field("_crack", &Crack::_crack)
      .Field("_crackMask", &Crack::_crackMask)
      .Field("corners", &Crack::corners);
}
