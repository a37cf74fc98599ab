// Button: press tint and click listeners.
#include "engine/ui/Button.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {
[[maybe_unused]] const bool kTypesLinked = ui::detail::LinkTypes();
}

Image* Button::TargetGraphic() const {
  if (Image* img = targetGraphic.Get()) return img;
  return GetComponent<Image>();
}

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(GetTransform());
}

void Button::SetPressState(bool pressed, bool pointerOver) {
  if (pressed == pressed_ && pointerOver == over_) return;
  pressed_ = pressed;
  over_ = pointerOver;
  ApplyTint();
}

void Button::ApplyTint() {
  if (Image* img = TargetGraphic()) img->SetTint(pressed_ && over_ ? pressedColor : normalColor);
}

void Button::Click() {
  if (clickHook) clickHook();
  // A failing listener is reported and stops the listeners after it, like any other hook; the
  // frame goes on.
  try {
    onClick.Invoke();
  } catch (const std::exception& e) {
    Log::Error(std::string("failure in click listener of '") + GameObject().Name() + "': " + e.what());
  }
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable() {
  pressed_ = false;
  over_ = false;
  ApplyTint();
}

}  // namespace engine
