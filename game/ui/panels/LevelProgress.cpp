// The level's progress bar.
#include "game/ui/panels/LevelProgress.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/Scene.h"
#include "game/core/SceneManager.h"
#include "game/lava/HeadNode.h"
#include "game/lava/Lava.h"
#include "game/obstacles/SwtichState.h"

float LevelProgress::GoalDistance(const ::Scene& scene) {
  if (!scene.startTrans) return 0.0f;
  // The nearest trigger that wins the level is its goal; the stream flows along -x.
  const float startX = scene.startTrans->GetTransform().Position().x;
  // The list keeps its room from level to level.
  thread_local std::vector<SwtichState*> triggers;
  triggers.clear();
  scene.GameObject().GetComponentsInChildren<SwtichState>(triggers, true);
  float goal = 0.0f;
  for (const SwtichState* t : triggers) {
    if (t->target != GameState::Complete) continue;
    const float d = startX - t->GetTransform().Position().x;
    if (d > 0.0f && (goal == 0.0f || d < goal)) goal = d;
  }
  return goal;
}

float LevelProgress::ShareOfTheWay() {
  ::Scene* scene = ORVEX::Manager::SceneManager::Instance().Scene();
  const Lava* lava = Lava::Active.Get();
  const HeadNode* head = lava ? lava->head() : nullptr;
  if (!scene || !scene->startTrans || !head) return 0.0f;
  // Measured once per level scene, while it waits in Ready: the walk over its objects is no
  // per-frame work, nor any of play's.
  if (scene_.Get() != scene) {
    scene_ = scene;
    goal_ = GoalDistance(*scene);
  }
  if (ORVEX::Manager::GameManager::Instance().state == GameState::Ready) return 0.0f;
  if (goal_ <= 0.0f) return 0.0f;
  const float startX = scene->startTrans->GetTransform().Position().x;
  return std::clamp((startX - head->GetTransform().Position().x) / goal_, 0.0f, 1.0f);
}

void LevelProgress::OnCreate() {
  if (engine::Transform* t = GetTransform().Find("Fill")) fill_ = t->Object().GetComponent<engine::RectTransform>();
  if (engine::Transform* t = GetTransform().Find("From")) from_ = t->Object().GetComponent<engine::Text>();
  if (engine::Transform* t = GetTransform().Find("To")) to_ = t->Object().GetComponent<engine::Text>();
  // Must be read before the first frame, because OnFrame overwrites this same width.
  if (engine::RectTransform* r = fill_.Get()) fullWidth_ = r->sizeDelta.x;
}

void LevelProgress::OnFrame() {
  const int level = ORVEX::Manager::LevelManager::Instance().Level();
  if (level != level_) {
    level_ = level;
    // Long level numbers shrink to stay inside their badges.
    if (engine::Text* t = from_.Get()) fromText_.Show(*t, std::to_string(static_cast<long long>(level) + 1));
    if (engine::Text* t = to_.Get()) toText_.Show(*t, std::to_string(static_cast<long long>(level) + 2));
  }
  const float share = ShareOfTheWay();
  if (share == shown_) return;
  shown_ = share;
  // A round cap stays visible at the start, so the bar reads as a track with a marker.
  if (engine::RectTransform* r = fill_.Get()) r->sizeDelta.x = std::max(r->sizeDelta.y, share * fullWidth_);
}

EMBER_REGISTER(LevelProgress) { engine::reflect::Register<LevelProgress, engine::Component>("LevelProgress", "LevelProgress"); }
