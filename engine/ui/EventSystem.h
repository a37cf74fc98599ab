// Pointer events for the UI: hit-testing, selection, button presses and clicks.
//
// The world runs the event system after input and before the fixed steps and frame hooks, so a
// press that lands on a button has selected it before any game code of that frame runs (game
// code can ask whether the UI took the press and ignore it).
//
// A press (pointer button 0 going down, or a touch beginning) hit-tests every active canvas from
// the top: canvases by sorting order, inside a canvas later siblings before earlier ones and
// children before their parent. Inactive objects, disabled graphics, graphics with raycastTarget
// off and subtrees under a canvas group that does not block raycasts are never hit. The nearest
// enabled Button on the hit object or above it becomes the selection and is pressed; a press on
// nothing, or on a graphic with no button above it, clears the selection. When the pointer comes
// up over the same button that took the press, its onClick runs.
//
// A finger that the platform reports both as a touch and as the pointer (touch screens do, so
// that game code reading pointer button 0 sees taps) presses once: touches take precedence.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

class Button;
class Canvas;
class Graphic;

namespace ui {
struct RaycastHit {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  explicit operator bool() const { return graphic != nullptr; }
};
// The top-most raycast target under a screen point (pixels, origin lower left). Runs the layout
// pass first.
RaycastHit Raycast(World& world, const glm::vec2& screenPx);
// The same without the layout pass (the layout is known to be current).
RaycastHit RaycastLaidOut(World& world, const glm::vec2& screenPx);
// The button a press on `graphic` goes to: the nearest enabled Button on its object or above it,
// when it takes presses now; otherwise nullptr.
Button* PressTargetOf(Graphic* graphic);
}  // namespace ui

class EventSystem : public WorldSystem {
 public:
  EventSystem();
  // Attaches itself to `world` and detaches when destroyed (while that world is the current one).
  explicit EventSystem(World& world);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The event system made last that is still alive, or nullptr.
  static EventSystem* Current();

  SceneObject* currentSelectedGameObject() const { return selected_.Get(); }
  // The one answer to "is this press on a UI control?" for game code (the camera, the settings'
  // outside tap, the window's resume tap ask it; the stream's steering does not): the current
  // event system has a selection. It runs before the frame hooks, so a press on a button has
  // selected it by then, and a press on anything else has cleared it; the selection of a
  // button just used stays until that next press. False without an event system.
  static bool PressIsOnControl() {
    const EventSystem* es = Current();
    return es && es->currentSelectedGameObject();
  }
  void SetSelectedGameObject(SceneObject* obj) { selected_ = obj; }
  // The button held down right now, or nullptr.
  Button* PressedButton() const;
  // True when the pointer is over any raycast target of the UI, a button or not (the last press,
  // while it is held, counts as what it hit; otherwise the current pointer position is tested).
  // A question of where the pointer is; whether a press is the UI's is PressIsOnControl.
  bool IsPointerOverGameObject() const;

  void OnEventSystem(World& world) override;

 private:
  enum class Source { None, Mouse, Touch };
  void PointerDown(World& world, const glm::vec2& px);
  void PointerHeld(World& world, const glm::vec2& px);
  void PointerUp(World& world, const glm::vec2& px, bool canceled);

  Ref<SceneObject> selected_;
  Ref<Button> pressed_;
  Source source_ = Source::None;
  int finger_ = 0;
  bool pressHitUi_ = false;
  World* world_ = nullptr;  // attached by the constructor (detached when destroyed)
};

}  // namespace engine
