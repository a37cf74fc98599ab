// Low-power warning: the dimmed, pulsing look of the head and lines, the sound and the tick.
#include "game/lava/PowerWarning.h"

#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/components/Lighting.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/Material.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/services/Haptics.h"
#include "game/core/GameManager.h"
#include "game/framework/Extend.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/lava/LavaBehaviour.h"

namespace {
// Watches the lava's power during play and dims the head, lines and light in a pulse while it is
// low. OnStart records the undimmed looks through Keep, and OnFrame compares the power with
// Threshold and picks a brightness. Apply then scales the recorded looks by it, so OnStart has to
// capture them before the first dimming.
constexpr float kTwoPi = 6.2831853f;
}

float PowerWarning::ThresholdOf(const LavaBehaviour& b, float warnSeconds) {
  // The drain per second; a lava that does not drain never needs warning.
  const float drainPerSecond = b.interval > 0.0f ? -b.downValue / b.interval : 0.0f;
  // With downValue -2 and interval 0.5 the drain is 4 per second, so 5 warning seconds give a
  // threshold of 20.
  return drainPerSecond > 0.0f ? warnSeconds * drainPerSecond : 0.0f;
}

float PowerWarning::Threshold() const {
  const LavaBehaviour* b = behaviour_.Get();
  return b ? ThresholdOf(*b, warnSeconds) : 0.0f;
}

void PowerWarning::Keep(engine::Renderer* r) {
  // Its own copy, so dimming it leaves every other user of the material alone.
  engine::Material* m = r ? r->InstanceMaterial() : nullptr;
  // looks_ has three slots; a further renderer is left out instead of being written past the end.
  if (!m || lookCount_ >= 3) return;
  looks_[lookCount_++] = {r, m->color, m->emission, m->glow};
}

void PowerWarning::OnStart() {
  Lava* lava = GetComponent<Lava>();
  behaviour_ = lava ? lava->behaviour() : GetComponent<LavaBehaviour>();
  if (HeadNode* head = lava ? lava->head() : nullptr) {
    Keep(head->GetComponent<engine::MeshRenderer>());
    light_ = head->GetComponent<engine::PointLight>();
  }
  if (engine::PointLight* l = light_.Get()) lightIntensity_ = l->intensity;
  std::vector<engine::LineRenderer*> lines;
  GameObject().GetComponentsInChildren<engine::LineRenderer>(lines);
  for (engine::LineRenderer* line : lines) Keep(line);
}

void PowerWarning::OnFrame() {
  const GameState state = ORVEX::Manager::GameManager::Instance().state;
  if (state == GameState::Ready) {
    // A new run starts with full power and the normal look.
    if (low_ || brightness_ != 1.0f) {
      // Clearing low_ lets the next run warn again.
      low_ = false;
      Apply(1.0f);
    }
    return;
  }
  // Paused or over: the look stays as it was (a lava that ran dry stays dim).
  if (state != GameState::Playing) return;
  const LavaBehaviour* b = behaviour_.Get();
  if (!b) return;
  const bool low = b->curPower <= Threshold();
  const float now = engine::Time::GameTime();
  // Warn runs only on the frame the power turns low. A pause leaves low_ set, so resuming while
  // still low does not repeat it.
  if (low && !low_) {
    pulseStart_ = now;
    Warn();
  }
  low_ = low;
  if (!low_) {
    // Power has risen above the threshold: the normal look is restored once, then left alone.
    if (brightness_ != 1.0f) Apply(1.0f);
    return;
  }
  // Starts at 1 when now equals pulseStart_, so dimming begins without a jump. At 2.5 Hz a pulse
  // takes 0.4 s: after 0.2 s the wave is 0 and brightness is dimTo.
  const float wave = 0.5f + 0.5f * std::cos(kTwoPi * pulseHz * (now - pulseStart_));
  Apply(dimTo + (1.0f - dimTo) * wave);
}

void PowerWarning::Warn() {
  engine::AudioService::Instance().Play(engine::Sound::Warning);
  engine::Haptics::Instance().Trigger(engine::HapticPattern::LightImpact);
  engine::Log::Info({"Low power: ", Extend::ToText(behaviour_.Get() ? behaviour_->curPower : 0.0f), " left"});
}

// Scales the recorded values, not the current ones, so calls on successive frames do not compound
// and Apply(1) brings back the original look. Alpha is kept as recorded.
void PowerWarning::Apply(float brightness) {
  brightness_ = brightness;
  for (int i = 0; i < lookCount_; ++i) {
    const Look& look = looks_[i];
    engine::Renderer* r = look.renderer.Get();
    engine::Material* m = r ? r->GetMaterial() : nullptr;
    if (!m) continue;
    m->color = glm::vec4(glm::vec3(look.color) * brightness, look.color.a);
    m->emission = look.emission * brightness;
    m->glow = look.glow * brightness;
  }
  if (engine::PointLight* l = light_.Get()) l->intensity = lightIntensity_ * brightness;
}

EMBER_REGISTER(PowerWarning) {
  engine::reflect::Register<PowerWarning, engine::Component>("PowerWarning", "PowerWarning")
      .Field("warnSeconds", &PowerWarning::warnSeconds)
      .Field("pulseHz", &PowerWarning::pulseHz)
      .Field("dimTo", &PowerWarning::dimTo);
}
