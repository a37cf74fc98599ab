// The canvas conversions of Extend: screen and world points as points of the UI root's rect.
// They need the UI root, so a missing root or camera is raised as a failure of the call.
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/render/components/Camera.h"
#include "game/framework/Extend.h"
#include "game/ui/UI.h"
#include "game/ui/UIComponent.h"

namespace {
glm::vec2 CanvasSize() {
  engine::RectTransform* rect = ORVEX::UIFramework::UI::Rect();
  if (!rect) throw std::runtime_error("canvas conversion: the UI root has no rectangle");
  return rect->Rect().size;
}
}  // namespace

glm::vec2 Extend::ScreenToUGUI(const glm::vec3& screenpos) {
  const glm::vec2 c = CanvasSize();
  const int w = engine::Screen::Width();
  const int h = engine::Screen::Height();
  // Halved in whole pixels: an odd size rounds down.
  const float x = (screenpos.x - static_cast<float>(w / 2)) / static_cast<float>(w) * c.x;
  const float y = (screenpos.y - static_cast<float>(h / 2)) / static_cast<float>(h) * c.y;
  return {x, y};
}

glm::vec2 Extend::WorldToUGUI(const glm::vec3& position) {
  const glm::vec2 c = CanvasSize();
  engine::World* world = engine::World::Current();
  engine::SceneObject* tagged = world ? world->FindWithTag("MainCamera") : nullptr;
  engine::Camera* cam = tagged ? tagged->GetComponent<engine::Camera>() : nullptr;
  if (!cam) throw std::runtime_error("canvas conversion: no camera tagged MainCamera");
  const glm::vec3 s = cam->WorldToScreenPoint(position);
  const float w = static_cast<float>(engine::Screen::Width());
  const float h = static_cast<float>(engine::Screen::Height());
  return {(s.x - 0.5f * w) / w * c.x, (s.y - 0.5f * h) / h * c.y};
}

engine::SceneObject* Extend::PanelObject(const ORVEX::UIFramework::UIComponent* com) {
  return com ? com->gameObject() : nullptr;
}
