// Scene objects: components, activation and its hooks.
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(engine::World& world, std::string name, bool isTemplate)
    : world_(&world), name_(std::move(name)), template_(isTemplate), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.Parent();
  const bool now = activeSelf_ && (!parent || parent->Object().activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (const auto& c : components_) world_->RefreshLive(*c);
  for (Transform* child : transform_.Children()) child->Object().RefreshActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  // The whole subtree is up to date before any hook runs, so hooks see the new state.
  RefreshActiveInHierarchy();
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
