// A pressable control: the event system presses it when a pointer goes down over it and clicks
// it when the pointer comes up over the same button. While pressed (and the pointer is over it)
// its target graphic is tinted with pressedColor.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Button : public Component {
 public:
  bool interactable = true;
  // The graphic that shows the press; empty means the Image on this object.
  Ref<Image> targetGraphic;
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};

  // Listeners run in the order they were added, once per click.
  Action<> onClick;
  void AddListener(const Delegate<void()>& listener) { onClick.Add(listener); }
  bool RemoveListener(const Delegate<void()>& listener) { return onClick.RemoveLast(listener); }
  void RemoveAllListeners() { onClick.Clear(); }

  // The graphic tinted by presses (targetGraphic, or this object's Image), or nullptr.
  Image* TargetGraphic() const;
  // Whether a pointer press on it counts: interactable, enabled, active, and no enclosing
  // canvas group that turns interaction off.
  bool IsInteractable() const;

  bool IsPressed() const { return pressed_; }
  // Called by the event system: press state and whether the held pointer is over it.
  void SetPressState(bool pressed, bool pointerOver);
  // Runs the listeners (the event system's click; also usable by tests and bots).
  void Click();
  // Runs before the listeners of every click of every button (the game's click sound).
  static inline void (*clickHook)() = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ApplyTint();
  bool pressed_ = false;
  bool over_ = false;
};

}  // namespace engine
