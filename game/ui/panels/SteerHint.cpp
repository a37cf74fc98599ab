// The "hold and drag" hand until the first steer.
#include "game/ui/panels/SteerHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/SaveExtend.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"

void SteerHint::OnCreate() {
  // A missing key reads as 0, so a new player gets the hint.
  hasSteered_ = SaveExtend::GetInt(kSavedKey, 0) == 1;
  // The first steer is saved in play.
  if (!hasSteered_) SaveExtend::MakeRoomFor(kSavedKey);
  if (engine::Transform* t = GetTransform().Find("Hand")) hand_ = t->Object().GetComponent<engine::RectTransform>();
  if (engine::Transform* t = GetTransform().Find("Label/Text"))
    if (auto* text = t->Object().GetComponent<engine::Text>()) text->SetText(kText);
  std::vector<engine::Graphic*> graphics;
  GameObject().GetComponentsInChildren<engine::Graphic>(graphics, true);
  // The layout's alphas must be recorded before the SetAlpha(0) below; read afterwards they would
  // be zero, and every later product with them would keep the hint invisible.
  for (engine::Graphic* g : graphics) parts_.push_back({g, g->Alpha()});
  SetAlpha(0.0f);
}

void SteerHint::OnFrame() {
  const bool playing = ORVEX::Manager::GameManager::Instance().state == GameState::Playing;
  const Lava* lava = Lava::Active.Get();
  const HeadNode* head = lava ? lava->head() : nullptr;
  // Checked before the fade is worked out, so the hint starts to leave in the same frame as the
  // first turn. Setting the flag also limits the save to one.
  if (playing && !hasSteered_ && head && head->isChangeAngle()) {
    hasSteered_ = true;
    SaveExtend::Save(kSavedKey, 1);
  }
  // Unscaled time: the hint keeps its pace whatever the game's time scale.
  const float dt = engine::Time::UnscaledDeltaTime();
  const bool wanted = playing && !hasSteered_;
  // A frame of 0.03 s with a fade of 0.3 s moves the alpha by 0.1. A fade time of zero or less
  // switches in a single frame and avoids the division.
  const float step = fadeSeconds > 0.0f ? dt / fadeSeconds : 1.0f;
  const float target = wanted ? 1.0f : 0.0f;
  // Clamping lands the alpha exactly on its target, so the comparison then stops further writes to
  // the parts.
  if (alpha_ != target) SetAlpha(alpha_ < target ? std::min(target, alpha_ + step) : std::max(target, alpha_ - step));
  if (alpha_ <= 0.0f) return;
  swayTime_ += dt;
  if (engine::RectTransform* r = hand_.Get()) {
    // With a sway of 1.6 s, 0.4 s gives a phase of 0.25 and puts the hand at +170, 0.8 s brings it
    // back to the centre, and 1.2 s takes it to -170.
    const float phase = swaySeconds > 0.0f ? swayTime_ / swaySeconds : 0.0f;
    r->SetAnchoredPosition({swayWidth * std::sin(6.2831853f * phase), r->AnchoredPosition().y});
  }
}

// Scales each part's layout alpha, so a part drawn at 0.5 stays half as opaque as a full one
// throughout the fade.
void SteerHint::SetAlpha(float a) {
  alpha_ = a;
  for (const Part& p : parts_)
    if (engine::Graphic* g = p.graphic.Get()) g->SetAlpha(p.alpha * a);
}

EMBER_REGISTER(SteerHint) {
  engine::reflect::Register<SteerHint, engine::Component>("SteerHint", "SteerHint")
      .Field("swayWidth", &SteerHint::swayWidth)
      .Field("swaySeconds", &SteerHint::swaySeconds)
      .Field("fadeSeconds", &SteerHint::fadeSeconds);
}
