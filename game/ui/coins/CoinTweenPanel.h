// The coin flight panel: owns the coin images (a pool that only grows), picks a curve for each
// coin and splits a reward among the 20 coins of a burst. Children: "Coins" (parent of coins made
// at run time), "BezierControlPoint" (base of every control point) and "TempRect" (turns an
// anchored position into a world position).
#pragma once
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

class CoinTween;

class CoinTweenPanel : public engine::Component {
 public:
  static constexpr int kBurstSize = 20;

  engine::Ref<engine::SceneObject> coinTweenPrefab;  // the coin template (an image with a CoinTween)

  // Optional: told the value of every coin that lands.
  engine::Action<int> onReceivedCoin;

  // A burst of 20 coins worth `coinAmount` in all: coin 0 carries the remainder and lands last,
  // then `onComplete` runs. Start given as an anchored position of "TempRect", or in the world.
  void ShowCoins(const glm::vec2& anchorPos, engine::Transform* targetTrans, int coinAmount, int type,
                 std::function<void()> onComplete, float duration);
  void ShowCoins(const glm::vec3& startPos, engine::Transform* targetTrans, int coinAmount, int type,
                 std::function<void()> onComplete, float duration);
  // One coin worth `coinAmount` at speed factor `acce`.
  CoinTween* ShowSingleCoin(const glm::vec2& anchorPos, engine::Transform* targetTrans, int coinAmount, int type,
                            float acce, std::function<void()> onComplete, float duration);
  CoinTween* ShowSingleCoin(const glm::vec3& startPos, engine::Transform* targetTrans, int coinAmount, int type,
                            float acce, std::function<void()> onComplete, float duration);

  const std::vector<engine::Ref<CoinTween>>& coinTweens() const { return coinTweens_; }
  engine::CanvasRenderMode canvasRenderMode() const { return canvasRenderMode_; }
  engine::RectTransform* tempRect() const { return tempRect_.Get(); }
  engine::Transform* bezierControlPoint() const { return TransformOf(bezierControlPoint_); }
  engine::Transform* tweenParentTrans() const { return TransformOf(tweenParentTrans_); }

  // A control point for one coin of curve type `typeIndex` (exposed for tests of the curves).
  glm::vec3 GetBezierPosByType(int typeIndex);

 protected:
  void OnCreate() override;

 private:
  std::vector<CoinTween*> GetTweenList(int count);
  glm::vec3 AnchorToWorld(const glm::vec2& anchorPos);
  void OnTweenCompleted(int index, int finalCoin, int timeCoin, const std::function<void()>& returnAction);
  void IncreaseCoin(int coin);

  static engine::Transform* TransformOf(const engine::Ref<engine::SceneObject>& o) {
    engine::SceneObject* p = o.Get();
    return p ? &p->GetTransform() : nullptr;
  }

  engine::Ref<engine::SceneObject> tweenParentTrans_;
  std::vector<engine::Ref<CoinTween>> coinTweens_;
  engine::Ref<engine::RectTransform> tempRect_;
  engine::CanvasRenderMode canvasRenderMode_ = engine::CanvasRenderMode::ScreenSpaceOverlay;
  engine::Ref<engine::SceneObject> bezierControlPoint_;
  std::vector<CoinTween*> taken_;  // reused by GetTweenList
};
