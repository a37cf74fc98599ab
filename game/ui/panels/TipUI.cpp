// The world-space label and its pop-in / fade-out notice.
#include "game/ui/panels/TipUI.h"

#include "engine/core/Delegate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/FloatTweens.h"
#include "engine/tween/TransformTweens.h"
#include "game/core/GameManager.h"
#include "game/framework/ObjectPool.h"
#include "game/framework/RefCheck.h"

namespace {

// Writes the alpha alone, so the colour chosen in Play lasts through both fades.
void ApplyAlpha(void* context, int, const float* v) { static_cast<engine::WorldText*>(context)->color.a = v[0]; }

// Starts from the label's alpha at the time of the call, so a caller that wants a fade from zero
// must set that first.
engine::TweenBuilder FadeTo(engine::WorldText& t, float alpha, float duration) {
  return engine::tween::Float(t, t.color.a, alpha, duration, &ApplyAlpha, &t);
}

}  // namespace

void TipUI::OnCreate() { text_ = GetComponent<engine::WorldText>(); }

// Registered here and not in Play, which runs again for each reuse of a pooled label and would add
// the same actions every time.
void TipUI::OnStart() {
  auto& gm = ORVEX::Manager::GameManager::Instance();
  gm.RegistStateAction(GameState::Fail, engine::Delegate<void()>::Bind<&TipUI::Hide>(this));
  gm.RegistStateAction(GameState::Complete, engine::Delegate<void()>::Bind<&TipUI::Hide>(this));
}

void TipUI::ReserveStateActions(size_t labels) {
  // Without a manager yet there is nothing to make room in (the first label makes it).
  auto* gm = ORVEX::Manager::GameManager::Existing();
  if (!gm) return;
  // These two states have to match the ones OnStart registers for.
  gm->ReserveStateActions(GameState::Fail, labels);
  gm->ReserveStateActions(GameState::Complete, labels);
}

void TipUI::Hide() { GameObject().SetActive(false); }

void TipUI::SetText(std::string_view value) { Need(text_, "TipUI.text").SetText(value); }

void TipUI::Play(std::string_view value, const glm::vec4& color) {
  engine::WorldText& t = Need(text_, "TipUI.text");
  // The alpha of the given colour is ignored. It has to be zero before FadeTo is called below, or
  // the label would not fade in from nothing.
  t.color = glm::vec4(color.r, color.g, color.b, 0.0f);
  t.SetText(value);
  // A reused label still has the full scale of its last showing, so the pop needs this reset.
  GetTransform().SetLocalScale(glm::vec3(0.3f));
  engine::tween::ScaleTo(GetTransform(), glm::vec3(1.0f), 0.5f);
  // The fade out waits for this fade to finish, which makes a whole notice last about 0.8 s.
  FadeTo(t, 1.0f, 0.5f).OnComplete([this] { FadeOut(); });
}

void TipUI::FadeOut() {
  FadeTo(Need(text_, "TipUI.text"), 0.0f, 0.3f).OnComplete([this] {
    // Given back only at zero alpha, so the label does not vanish while it can still be seen.
    ORVEX::Manager::ObjectPool::Instance().Destory<TipUI>(this);
  });
}

EMBER_REGISTER(TipUI) { engine::reflect::Register<TipUI, engine::Component>("TipUI", "TipUI"); }
