// Scene objects: components, activation and its hooks.
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(engine::World& world, std::string name, bool isTemplate)
    : world_(&world), name_(std::move(name)), template_(isTemplate), transform_(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->Parent())
    if (!t->Object().activeSelf_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  world_->OnActiveChanged(*this, was);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  if (!template_) world_->RegisterComponent(*raw);
  return raw;
}

}  // namespace engine
