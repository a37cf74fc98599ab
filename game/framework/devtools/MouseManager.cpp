// The recording hand.
#include "game/framework/devtools/MouseManager.h"

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/Extend.h"

namespace ORVEX::Manager {

// The hand's visibility is set here once. Changing `enable` later starts or stops the following in
// OnFrame but does not show or hide the image.
void MouseManager::OnStart() {
  if (engine::RectTransform* h = hand.Get()) h->GameObject().SetActive(enable);
}

void MouseManager::OnFrame() {
  if (enable) HandFollow();
}

void MouseManager::HandFollow() {
  engine::RectTransform* h = hand.Get();
  if (!h) return;
  const glm::vec3 pointer = engine::Input::MousePosition();
  const float w = static_cast<float>(engine::Screen::Width());
  const float ht = static_cast<float>(engine::Screen::Height());
  // Off the screen the hand keeps its last position. On a 1920 wide screen x = 1920 is still
  // accepted and 1921 is not.
  if (pointer.x < 0 || pointer.x > w || pointer.y < 0 || pointer.y > ht) return;
  const glm::vec2 p = Extend::ScreenToUGUI(pointer);
  // The position is local, so it is relative to the hand's parent; z is reset to 0 on each move.
  h->GetTransform().SetLocalPosition({p.x, p.y, 0.0f});
}

}  // namespace ORVEX::Manager

EMBER_REGISTER(MouseManager) {
  engine::reflect::Register<ORVEX::Manager::MouseManager, engine::Component>("MouseManager",
                                                                             "ORVEX::Manager::MouseManager")
      .Field("enable", &ORVEX::Manager::MouseManager::enable)
      .Field("hand", &ORVEX::Manager::MouseManager::hand);
}
