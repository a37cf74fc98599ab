// Bursts of flying coins: the coin pool, the control points of the curves and the split of a
// reward among the coins of a burst.
#include "game/ui/coins/CoinTweenPanel.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"
#include "game/framework/Extend.h"
#include "game/ui/coins/CoinTween.h"

// Turns a reward into coin flights: idle coins are taken from the pool or copied from the
// template, and each is sent from the start point through a control point with an arrival
// callback. The callback reports the coin's share through onReceivedCoin and, for coin 0 or a
// single coin, runs the caller's completion. OnCreate has to run first, since it fills the pool
// and caches the child objects and the canvas mode that the later steps read.
void CoinTweenPanel::OnCreate() {
  std::vector<CoinTween*> found;
  GameObject().GetComponentsInChildren<CoinTween>(found, true);
  coinTweens_.assign(found.begin(), found.end());

  engine::Transform& self = GetTransform();
  engine::Transform* coins = self.Find("Coins");
  engine::Transform* point = self.Find("BezierControlPoint");
  tweenParentTrans_ = coins ? &coins->Object() : nullptr;
  bezierControlPoint_ = point ? &point->Object() : nullptr;
  engine::Transform* temp = self.Find("TempRect");
  tempRect_ = temp ? temp->Object().GetComponent<engine::RectTransform>() : nullptr;
  // A missing child is only reported: AnchorToWorld and GetBezierPosByType then fall back to the
  // panel's own position.
  if (!tweenParentTrans_ || !bezierControlPoint_ || !tempRect_)
    Extend::Error("CoinTweenPanel: the coin panel needs the children Coins, BezierControlPoint and TempRect");

  const engine::Canvas* canvas = GameObject().GetComponentInParent<engine::Canvas>();
  canvasRenderMode_ = canvas ? canvas->renderMode : engine::CanvasRenderMode::ScreenSpaceOverlay;
}

// Fills taken_ with idle coins in pool order, then makes copies for the shortfall; with 12 idle
// coins and a count of 20, 8 copies join the pool for good. The result is shorter than count when
// the template fails. Coins are not reserved here: Move activates them, so a caller must start
// them before asking again, or the same coins come back.
std::vector<CoinTween*> CoinTweenPanel::GetTweenList(int count) {
  taken_.clear();
  const size_t want = count > 0 ? static_cast<size_t>(count) : 0;
  for (const engine::Ref<CoinTween>& ref : coinTweens_) {
    if (taken_.size() >= want) break;
    CoinTween* coin = ref.Get();
    if (coin && coin->Idle()) taken_.push_back(coin);
  }
  engine::SceneObject* prefab = coinTweenPrefab.Get();
  while (taken_.size() < want) {
    engine::SceneObject* copy = prefab ? GetWorld().Instantiate(*prefab, tweenParentTrans()) : nullptr;
    CoinTween* coin = copy ? copy->GetComponent<CoinTween>() : nullptr;
    if (!coin) {
      Extend::Error("CoinTweenPanel: coinTweenPrefab is not a coin template with a CoinTween");
      // Without this exit the loop would never end, as taken_ stops growing.
      break;
    }
    copy->SetName(prefab->Name());
    coinTweens_.push_back(coin);
    taken_.push_back(coin);
  }
  return taken_;
}

glm::vec3 CoinTweenPanel::GetBezierPosByType(int typeIndex) {
  engine::Transform* point = bezierControlPoint();
  const glm::vec3 p = point ? point->Position() : GetTransform().Position();
  // The offsets below are written in units for the camera mode; the other modes multiply them by
  // 100, so a dx of 1.5 becomes 150.
  const float s = canvasRenderMode_ == engine::CanvasRenderMode::ScreenSpaceCamera ? 1.0f : 100.0f;
  float dx = 0.0f;
  float dy = 0.0f;
  using engine::Random;
  switch (typeIndex) {
    case 1:
      dx = Random::Range(1.5f, -1.5f);
      dy = static_cast<float>(Random::Range(-2, 0));
      break;
    case 2:
      dx = static_cast<float>(Random::Range(3, -3));
      dy = static_cast<float>(Random::Range(-3, 0));
      break;
    case 3:
      dx = static_cast<float>(Random::Range(6, -6));
      dy = static_cast<float>(Random::Range(-3, 3));
      break;
    case 4:
      dx = static_cast<float>(Random::Range(6, -6));
      dy = static_cast<float>(Random::Range(-3, 0));
      break;
    case 5:
      dx = static_cast<float>(Random::Range(7, -6));
      dy = static_cast<float>(Random::Range(-8, 0));
      break;
    default:
      // Any other type gives the bare control point, so all coins of a burst share one curve.
      return p;
  }
  return p + glm::vec3(s * dx, s * dy, 0.0f);
}

glm::vec3 CoinTweenPanel::AnchorToWorld(const glm::vec2& anchorPos) {
  engine::RectTransform* rect = tempRect_.Get();
  if (!rect) return GetTransform().Position();
  // TempRect serves as the converter: it is moved to the anchored position, its world position is
  // read back, and it stays there until the next call.
  rect->SetAnchoredPosition(anchorPos);
  return rect->GetTransform().Position();
}

void CoinTweenPanel::ShowCoins(const glm::vec2& anchorPos, engine::Transform* targetTrans, int coinAmount, int type,
                               std::function<void()> onComplete, float duration) {
  ShowCoins(AnchorToWorld(anchorPos), targetTrans, coinAmount, type, std::move(onComplete), duration);
}

void CoinTweenPanel::ShowCoins(const glm::vec3& startPos, engine::Transform* targetTrans, int coinAmount, int type,
                               std::function<void()> onComplete, float duration) {
  const std::vector<CoinTween*> coins = GetTweenList(kBurstSize);
  // An amount of 107 gives 5 for coins 1 to 19 and 5 + 7 = 12 for coin 0, 95 + 12 = 107 in all; an
  // amount of 7 gives 0 and 7.
  const int timeCoin = coinAmount / kBurstSize;               // truncates toward zero
  const int finalCoin = timeCoin + coinAmount % kBurstSize;   // remainder keeps the amount's sign
  // Shared by the 20 arrivals; coin 0 is the slowest, so it carries the completion.
  auto done = std::make_shared<std::function<void()>>(std::move(onComplete));
  engine::Ref<CoinTweenPanel> self = this;
  for (int i = 0; i < kBurstSize; ++i) {
    auto arrival = [self, i, finalCoin, timeCoin, done] {
      if (CoinTweenPanel* panel = self.Get()) panel->OnTweenCompleted(i, finalCoin, timeCoin, *done);
    };
    if (static_cast<size_t>(i) >= coins.size()) {
      // No coin to fly (the template is missing): the share is still paid, now.
      arrival();
      continue;
    }
    const glm::vec3 control = GetBezierPosByType(type);
    // -1 selects the speed by index: with a duration of 1, coin 0 needs about 1 second and coin
    // 19, at factor 2.9, about 0.34.
    coins[static_cast<size_t>(i)]->Move(i, startPos, control, targetTrans, -1.0f, arrival, duration);
  }
}

CoinTween* CoinTweenPanel::ShowSingleCoin(const glm::vec2& anchorPos, engine::Transform* targetTrans, int coinAmount,
                                          int type, float acce, std::function<void()> onComplete, float duration) {
  return ShowSingleCoin(AnchorToWorld(anchorPos), targetTrans, coinAmount, type, acce, std::move(onComplete),
                        duration);
}

CoinTween* CoinTweenPanel::ShowSingleCoin(const glm::vec3& startPos, engine::Transform* targetTrans, int coinAmount,
                                          int type, float acce, std::function<void()> onComplete, float duration) {
  const std::vector<CoinTween*> coins = GetTweenList(1);
  engine::Ref<CoinTweenPanel> self = this;
  // The completion runs even if the panel is gone by then; only the report of the coin depends on
  // it.
  auto arrival = [self, coinAmount, done = std::move(onComplete)] {
    if (CoinTweenPanel* panel = self.Get()) panel->IncreaseCoin(coinAmount);
    if (done) done();
  };
  if (coins.empty()) {
    arrival();
    return nullptr;
  }
  const glm::vec3 control = GetBezierPosByType(type);
  coins[0]->Move(0, startPos, control, targetTrans, acce, std::move(arrival), duration);
  return coins[0];
}

void CoinTweenPanel::OnTweenCompleted(int index, int finalCoin, int timeCoin,
                                      const std::function<void()>& returnAction) {
  if (index != 0) {
    IncreaseCoin(timeCoin);
    return;
  }
  // The share is reported before the completion runs, so the completion comes after coin 0's value
  // has been passed on.
  IncreaseCoin(finalCoin);
  if (returnAction) returnAction();
}

void CoinTweenPanel::IncreaseCoin(int coin) {
  if (!onReceivedCoin.Empty()) onReceivedCoin.Invoke(coin);
}

EMBER_REGISTER(CoinTweenPanel) {
  engine::reflect::Register<CoinTweenPanel, engine::Component>("CoinTweenPanel", "CoinTweenPanel")
      .Field("coinTweenPrefab", &CoinTweenPanel::coinTweenPrefab);
}
