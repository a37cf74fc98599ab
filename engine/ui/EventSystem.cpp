// Hit-testing over the canvases and the press / release / click cycle of buttons.
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTypes.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {
[[maybe_unused]] const bool kTypesLinked = ui::detail::LinkTypes();

std::vector<EventSystem*>& Alive() {
  static std::vector<EventSystem*> v;
  return v;
}

std::vector<Canvas*>& CanvasScratch() {
  static std::vector<Canvas*> v;
  return v;
}
}  // namespace

namespace ui {

RaycastHit Raycast(World& world, const glm::vec2& px) {
  Layout(world);
  return RaycastLaidOut(world, px);
}

RaycastHit RaycastLaidOut(World& world, const glm::vec2& px) {
  // Kept between calls; nothing inside the walk calls out to code that could hit-test again.
  std::vector<Canvas*>& canvases = CanvasScratch();
  RootCanvases(world, canvases);
  RaycastHit hit;
  // Walking in draw order and keeping the last hit finds the top-most target in one pass.
  for (size_t ci = 0; ci < canvases.size(); ++ci) {
    Canvas& canvas = *canvases[ci];
    const detail::CanvasScreenMapping toScreen(canvas);
    detail::WalkCanvas(canvas, [&](const detail::WalkNode& n) {
      if (!n.rect || !n.raycastable || !(n.kinds & detail::kGraphic)) return;
      for (const auto& comp : n.transform->Object().Components()) {
        if (!(detail::KindsOf(*comp) & detail::kGraphic)) continue;
        auto* g = static_cast<Graphic*>(comp.get());
        if (!g->raycastTarget || !g->Enabled() || !g->IsActiveAndEnabled()) continue;
        glm::vec2 q[4];
        toScreen.Corners(n, q);
        if (PointInQuad(q, px)) hit = RaycastHit{g, &canvas};
      }
    });
  }
  return hit;
}

Button* PressTargetOf(Graphic* graphic) {
  if (!graphic) return nullptr;
  for (Transform* t = &graphic->GetTransform(); t; t = t->Parent()) {
    Button* b = t->Object().GetComponent<Button>();
    if (b && b->Enabled()) return b->IsInteractable() ? b : nullptr;
  }
  return nullptr;
}

}  // namespace ui

EventSystem::EventSystem() { Alive().push_back(this); }

EventSystem::EventSystem(World& world) : EventSystem() {
  world_ = &world;
  world.AddSystem(this);
}

EventSystem::~EventSystem() {
  auto& alive = Alive();
  alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
  if (Button* b = pressed_.Get()) b->SetPressState(false, false);
  if (world_ && World::Current() == world_) world_->RemoveSystem(this);
}

EventSystem* EventSystem::Current() { return Alive().empty() ? nullptr : Alive().back(); }

Button* EventSystem::PressedButton() const { return pressed_.Get(); }

bool EventSystem::IsPointerOverGameObject() const {
  if (source_ != Source::None) return pressHitUi_;
  World* w = World::Current();
  return w && static_cast<bool>(ui::Raycast(*w, glm::vec2(Input::MousePosition())));
}

void EventSystem::OnEventSystem(World& world) {
  ui::LayoutOncePerFrame(world);
  // The mouse (or a desktop pointer) and touches both drive the one UI pointer; the first finger
  // down owns it until it lifts. A touch screen also reports its first finger as pointer button
  // 0 (the game reads that for taps): while touches are present that pointer is the finger's
  // echo, not a second press, so the UI follows the touches alone.
  const bool touching = Input::TouchCount() > 0;
  if (source_ == Source::Mouse || (source_ == Source::None && !touching)) {
    const glm::vec2 mouse(Input::MousePosition());
    if (Input::GetMouseButtonDown(0)) {
      if (source_ == Source::Mouse) PointerUp(world, mouse, true);  // a lost release
      source_ = Source::Mouse;
      PointerDown(world, mouse);
    }
    if (source_ == Source::Mouse) {
      if (Input::GetMouseButtonUp(0)) {
        PointerUp(world, mouse, false);
      } else if (Input::GetMouseButton(0)) {
        PointerHeld(world, mouse);
      } else {
        PointerUp(world, mouse, true);  // released without an up event (focus lost)
      }
    }
  }
  if (source_ == Source::None || source_ == Source::Touch) {
    for (int i = 0; i < Input::TouchCount(); ++i) {
      const Touch t = Input::GetTouch(i);
      const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      if (source_ == Source::None) {
        // A touch that began and ended within one frame shows only as ended: a whole tap.
        if (t.phase != TouchPhase::Began && !ended) continue;
        source_ = Source::Touch;
        finger_ = t.fingerId;
        PointerDown(world, t.position);
      }
      if (source_ != Source::Touch || t.fingerId != finger_) continue;
      if (ended)
        PointerUp(world, t.position, t.phase == TouchPhase::Canceled);
      else
        PointerHeld(world, t.position);
      break;
    }
    if (source_ == Source::Touch) {
      bool present = false;
      for (int i = 0; i < Input::TouchCount(); ++i) present = present || Input::GetTouch(i).fingerId == finger_;
      if (!present) PointerUp(world, glm::vec2(0.0f), true);
    }
  }
}

void EventSystem::PointerDown(World& world, const glm::vec2& px) {
  const ui::RaycastHit hit = ui::RaycastLaidOut(world, px);
  pressHitUi_ = static_cast<bool>(hit);
  Button* b = ui::PressTargetOf(hit.graphic);
  if (Button* old = pressed_.Get(); old && old != b) old->SetPressState(false, false);
  pressed_ = b;
  selected_ = b ? &b->GameObject() : nullptr;
  if (b) b->SetPressState(true, true);
}

void EventSystem::PointerHeld(World& world, const glm::vec2& px) {
  Button* b = pressed_.Get();
  if (!b) return;
  if (!b->IsInteractable()) {
    // Turned off (or hidden) while held: the press is over, nothing clicks.
    b->SetPressState(false, false);
    pressed_ = nullptr;
    return;
  }
  b->SetPressState(true, ui::PressTargetOf(ui::RaycastLaidOut(world, px).graphic) == b);
}

void EventSystem::PointerUp(World& world, const glm::vec2& px, bool canceled) {
  source_ = Source::None;
  pressHitUi_ = false;
  Button* b = pressed_.Get();
  pressed_ = nullptr;
  if (!b) return;
  b->SetPressState(false, false);
  if (canceled || !b->IsInteractable()) return;
  if (ui::PressTargetOf(ui::RaycastLaidOut(world, px).graphic) != b) return;
  b->Click();
}

}  // namespace engine
