// One coin's flight along its curve and its pop-and-fade on arrival.
#include "game/ui/coins/CoinTween.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "game/ui/coins/VeskTweenExtension.h"

void CoinTween::OnCreate() {
  image_ = GetComponent<engine::Image>();
  // Every flight resets the image to opaque white; the face colour the coin was made with is
  // kept as the image's tint, so the coin stays gold and its fades keep that colour.
  if (engine::Image* img = image_.Get()) {
    const glm::vec4 face = img->color * img->Tint();
    img->SetTint(glm::vec4(face.r, face.g, face.b, 1.0f));
  }
}

engine::Transform* CoinTween::targetTrans() const {
  engine::SceneObject* o = target_.Get();
  return o ? &o->GetTransform() : nullptr;
}

bool CoinTween::Idle() const { return !GameObject().ActiveInHierarchy(); }

void CoinTween::Move(int idx, const glm::vec3& start, const glm::vec3& mid, engine::Transform* target, float acce,
                     std::function<void()> complete, float duration) {
  onComplete = std::move(complete);
  startPos = start;
  midPos = mid;
  target_ = target ? &target->Object() : nullptr;
  index = idx;
  accelerate = acce;
  tweenDuration = duration;
  lastEnd_ = target ? target->Position() : start;
  GameObject().SetActive(true);  // comes to life here the first time, fetching its image
  if (engine::Image* img = image_.Get()) img->SetColor(glm::vec4(1.0f));
  GetTransform().SetLocalScale(glm::vec3(1.0f));
  GetTransform().SetPosition(startPos);
  tweenTimer = 0.0f;
  flying_ = true;
}

glm::vec3 CoinTween::GetBezierPos(float t, const glm::vec3& start, const glm::vec3& center, const glm::vec3& end) {
  const float a = 1.0f - t;
  return 2.0f * t * a * center + a * a * start + t * t * end;
}

void CoinTween::OnFrame() {
  if (!flying_) return;
  // A target that has gone is replaced by the last place it was seen, so the coin still lands.
  if (engine::Transform* target = targetTrans()) lastEnd_ = target->Position();
  if (tweenDuration <= 0.0f) {
    // No flight time: the coin lands at once rather than hanging in the air for ever.
    GetTransform().SetPosition(lastEnd_);
    Arrive();
    return;
  }
  const float t = tweenTimer / tweenDuration;
  GetTransform().SetPosition(GetBezierPos(t, startPos, midPos, lastEnd_));
  const float speed = accelerate == -1.0f ? 1.0f + 0.1f * static_cast<float>(index) : accelerate;
  tweenTimer = std::clamp(tweenTimer + engine::Time::DeltaTime() * speed, 0.0f, tweenDuration);
  if (tweenTimer == tweenDuration) Arrive();
}

void CoinTween::Arrive() {
  flying_ = false;
  engine::AudioService::Instance().Play(engine::Sound::Coin);
  if (onComplete) {
    std::function<void()> done = std::move(onComplete);
    onComplete = nullptr;
    done();
  }
  VeskTweenExtension::VeskTweenDoScale(GetTransform(), glm::vec3(2.0f), 0.3f);
  engine::Image* img = image_.Get();
  if (!img) {
    GameObject().SetActive(false);
    return;
  }
  engine::Ref<engine::SceneObject> self = &GameObject();
  VeskTweenExtension::VeskTweenDoFade(*img, 0.0f, 0.3f)->OnComplete([self] {
    if (engine::SceneObject* o = self.Get()) o->SetActive(false);
  });
}

EMBER_REGISTER(CoinTween) { engine::reflect::Register<CoinTween, engine::Component>("CoinTween", "CoinTween"); }
