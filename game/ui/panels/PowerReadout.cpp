// The heads-up power bar and its digits.
#include "game/ui/panels/PowerReadout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"
#include "game/lava/PowerWarning.h"

// Shows the lava's power as digits, a bar width and a colour, all refreshed each frame from the
// active lava. Digits round up, so 3.2 reads 4; the small amount taken off first keeps float noise
// such as 5.00005 from reading 6. OnCreate must run before the first frame, as it finds the nodes
// and records the full width.
int PowerReadout::Shown(float power) { return power <= 0.0f ? 0 : static_cast<int>(std::ceil(power - 1e-4f)); }

float PowerReadout::PowerToShow() {
  Lava* lava = Lava::Active.Get();
  const LavaBehaviour* b = lava ? lava->behaviour() : nullptr;
  // With no active lava, or none with a behaviour, the readout falls to zero.
  if (!b) return 0.0f;
  return ORVEX::Manager::GameManager::Instance().state == GameState::Ready ? b->power : b->curPower;
}

void PowerReadout::OnCreate() {
  if (engine::Transform* t = GetTransform().Find("Fill")) {
    fill_ = t->Object().GetComponent<engine::RectTransform>();
    fillImage_ = t->Object().GetComponent<engine::Image>();
  }
  if (engine::Transform* t = GetTransform().Find("Value")) value_ = t->Object().GetComponent<engine::Text>();
  // Kept now because OnFrame writes its result into this same width.
  if (engine::RectTransform* r = fill_.Get()) fullWidth_ = r->sizeDelta.x;
}

void PowerReadout::OnFrame() {
  const float power = PowerToShow();
  const int shown = Shown(power);
  // shown_ starts at -1, which is not a value to display, so the first frame writes the text.
  if (engine::Text* v = value_.Get(); v && shown != shown_) {
    v->SetText(std::to_string(shown));
    shown_ = shown;
  }
  Lava* lava = Lava::Active.Get();
  const PowerWarning* warning = lava ? lava->GetComponent<PowerWarning>() : nullptr;
  const bool low = warning && warning->IsLow();
  if (engine::RectTransform* r = fill_.Get()) {
    // With fullPower 24, a power of 12 fills half the bar and 30 is held at full; a fullPower of
    // zero or less skips the division.
    const float share = fullPower > 0.0f ? std::clamp(power / fullPower, 0.0f, 1.0f) : 0.0f;
    // A sliver stays while any power is left, so the bar never looks empty before the end.
    const float width = power > 0.0f ? std::max(share * fullWidth_, r->sizeDelta.y) : 0.0f;
    if (r->sizeDelta.x != width) r->sizeDelta.x = width;
  }
  if (engine::Image* img = fillImage_.Get()) {
    glm::vec4 c = low ? lowColor : normalColor;
    // low implies that warning is not null. A brightness of 0 halves the colour and 1 leaves it
    // whole; alpha is untouched.
    if (low) c = glm::vec4(glm::vec3(c) * (0.5f + 0.5f * warning->Brightness()), c.a);
    img->color = c;
  }
  // The digits turn to the low colour but do not pulse with the bar.
  if (engine::Text* v = value_.Get()) v->color = low ? lowColor : glm::vec4(1.0f);
}

EMBER_REGISTER(PowerReadout) {
  engine::reflect::Register<PowerReadout, engine::Component>("PowerReadout", "PowerReadout")
      .Field("fullPower", &PowerReadout::fullPower)
      .Field("normalColor", &PowerReadout::normalColor)
      .Field("lowColor", &PowerReadout::lowColor);
}
