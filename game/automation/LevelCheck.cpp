// The level check's rules.
#include "game/automation/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/FileText.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Colliders.h"
#include "game/core/LevelFactory.h"
#include "game/core/Scene.h"
#include "game/obstacles/ColliderBase.h"
#include "game/obstacles/ObstacleTypes.h"

namespace automation {
namespace {

std::string Fmt(float v) { return obstacles::Number(v); }

// "prefab.children[3].children[0]": where an object of the level stands in its file.
std::string PathOf(const engine::SceneObject& obj, const engine::SceneObject& root) {
  // Climbs from the object towards the root and puts each sibling index in front of what is
  // already there, so the finished path reads from the root downwards. The root itself gives plain
  // "prefab".
  std::string path;
  for (const engine::Transform* t = &obj.GetTransform(); t && &t->Object() != &root; t = t->Parent())
    path = ".children[" + std::to_string(t->SiblingIndex()) + "]" + path;
  return "prefab" + path;
}

// Climbs the parents until it meets the root. The root counts as inside its own tree, and a null
// object counts as outside.
bool InTree(const engine::SceneObject* obj, const engine::SceneObject& root) {
  for (const engine::Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent())
    if (&t->Object() == &root) return true;
  return false;
}

// The first obstacle the planner takes for the goal, and how many there are.
const ColliderBase* GoalOf(const engine::SceneObject& root, int* count = nullptr) {
  std::vector<ColliderBase*> triggers;
  root.GetComponentsInChildren(triggers, true);
  const ColliderBase* goal = nullptr;
  int n = 0;
  for (const ColliderBase* t : triggers)
    if (obstacles::PlanOf(*t).role == obstacles::PlanRole::Goal) {
      if (!goal) goal = t;
      ++n;
    }
  if (count) *count = n;
  return goal;
}

// The name a level file gives the component's type ("StoneObject").
std::string TypeNameOf(const ColliderBase& c) {
  const engine::reflect::TypeInfo* info = engine::reflect::TypeRegistry::Instance().Find(typeid(c));
  return info ? info->name : "an unregistered component";
}

// Lava that leaves the ground must end its run at once: edge zones must line both sides from the
// start to past the goal and close the far end, all of it clear of the obstacles' band.
template <class Report>
void CheckEdges(const std::vector<ColliderBase*>& colliders, const glm::vec3& start, float goalDistance,
                const LevelRules& rules, Report&& problem) {
  bool left = false, right = false, end = false;
  for (const ColliderBase* c : colliders) {
    // A level template's components have not come to life: ask the object for its collider.
    const auto* mc = c->GameObject().GetComponent<engine::MeshCollider>();
    if (!obstacles::IsEdgeZone(*c) || !mc) continue;
    const engine::geom::Aabb box = mc->Bounds();
    // Forward distance s runs along -x from the start; z is the side.
    const float sNear = start.x - box.max.x, sFar = start.x - box.min.x;
    const float zMin = box.min.z - start.z, zMax = box.max.z - start.z;
    const bool alongTheRun = sNear <= 0.0f && sFar >= goalDistance;
    if (alongTheRun && zMin > rules.lateralLimit) right = true;
    if (alongTheRun && zMax < -rules.lateralLimit) left = true;
    if (sNear > goalDistance && zMin <= -rules.lateralLimit && zMax >= rules.lateralLimit) end = true;
  }
  const std::string what = "Edge: lava leaving the ground must meet a trigger with target Fail (Prefab/Edge) ";
  if (!left) problem("prefab.children", what + "all along the left side, from the start to past the goal");
  if (!right) problem("prefab.children", what + "all along the right side, from the start to past the goal");
  if (!end) problem("prefab.children", what + "across the far end, beyond the goal");
}

}  // namespace

float GoalDistance(const engine::SceneObject& root) {
  const Scene* scene = root.GetComponent<Scene>();
  const ColliderBase* goal = GoalOf(root);
  if (!scene || !scene->startTrans || !goal) return -1.0f;
  return scene->startTrans->GetTransform().Position().x - goal->GetTransform().Position().x;
}

std::vector<std::string> CheckLevel(const engine::SceneObject& root, const std::string& file, const LevelRules& rules) {
  std::vector<std::string> out;
  auto problem = [&](const std::string& where, const std::string& what) { out.push_back(file + ": " + where + ": " + what); };

  const Scene* scene = root.GetComponent<Scene>();
  if (!scene) {
    problem("prefab.components", "Scene: missing (the level's root carries the Scene with its anchors)");
    return out;
  }
  if (!scene->startTrans)
    problem("prefab.components", "Scene.startTrans: not set (where the lava starts)");
  else if (!InTree(scene->startTrans.Get(), root))
    problem("prefab.components", "Scene.startTrans: names an object outside the level");
  if (!scene->playCameraTrans)
    problem("prefab.components", "Scene.playCameraTrans: not set (the camera's place during play)");
  else if (!InTree(scene->playCameraTrans.Get(), root))
    problem("prefab.components", "Scene.playCameraTrans: names an object outside the level");
  const glm::vec3 start = scene->startTrans ? scene->startTrans->GetTransform().Position() : root.GetTransform().Position();

  // Nothing of a level lies outside the playable area: a position far out (or not a number) is a
  // typo, and the bot's planner and the physics would work with it as if it were real.
  std::vector<const engine::Transform*> placed = {&root.GetTransform()};
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (const engine::Transform* child : placed[i]->Children()) placed.push_back(child);
  for (const engine::Transform* t : placed) {
    const glm::vec3 d = t->Position() - start;
    const float far = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    if (!(far <= rules.playableExtent))
      problem(PathOf(t->Object(), root) + " \"" + t->Object().Name() + "\"",
              "position: " + Fmt(far) + " from the start, outside the playable area (" + Fmt(rules.playableExtent) + ")");
  }

  std::vector<ColliderBase*> obstacles;
  root.GetComponentsInChildren(obstacles, true);
  for (const ColliderBase* c : obstacles) {
    const engine::SceneObject& obj = c->GameObject();
    const std::string where = PathOf(obj, root) + " \"" + obj.Name() + "\"";
    const auto* mc = obj.GetComponent<engine::MeshCollider>();
    if (!mc) {
      problem(where, "MeshCollider: missing (an obstacle is touched through its trigger mesh collider)");
    } else {
      if (!mc->isTrigger) problem(where, "MeshCollider.isTrigger: must be true");
      if (mc->points.size() < 12 || mc->points.size() % 3 != 0)
        problem(where, "MeshCollider.points: needs at least 4 points as x, y, z triples, has " +
                           std::to_string(mc->points.size()) + " numbers");
    }
    // The type's own rules; a type nobody declared would be ignored by the bots and the tools.
    if (const obstacles::ObstacleType* type = obstacles::TypeOf(*c)) {
      if (type->check) type->check(*c, [&](const std::string& field, const std::string& what) { problem(where, field + ": " + what); });
    } else {
      problem(where, TypeNameOf(*c) + ": not a declared obstacle type (an obstacle type declares itself with "
                                      "obstacles::Declare in its own file, game/obstacles)");
    }
    if (obstacles::IsEdgeZone(*c)) continue;
    const glm::vec3 p = obj.GetTransform().Position();
    if (std::fabs(p.z - start.z) > rules.lateralLimit)
      problem(where, "position: " + Fmt(p.z - start.z) + " to the side of the start, off the ground (at most " +
                         Fmt(rules.lateralLimit) + ")");
    if (p.x > start.x) problem(where, "position: lies behind the start (levels run along -x)");
  }

  int goals = 0;
  const ColliderBase* goal = GoalOf(root, &goals);
  if (!goal) {
    problem("prefab.children", "Goal: none (a SwtichState with target Complete wins the level)");
  } else {
    if (goals > 1) problem("prefab.children", "Goal: " + std::to_string(goals) + " triggers switch to Complete, expected one");
    const float d = GoalDistance(root);
    const float seconds = rules.moveSpeed > 0.0f ? d / rules.moveSpeed : 0.0f;
    // Without a start anchor the distance means nothing (that is reported above).
    if (scene->startTrans && (seconds < rules.minSeconds || seconds > rules.maxSeconds))
      problem(PathOf(goal->GameObject(), root) + " \"" + goal->GameObject().Name() + "\"",
              "position: the goal is " + Fmt(d) + " units ahead, " + Fmt(seconds) + " s of play; a level lasts " +
                  Fmt(rules.minSeconds) + " to " + Fmt(rules.maxSeconds) + " s");
    if (scene->startTrans) CheckEdges(obstacles, start, GoalDistance(root), rules, problem);
  }
  return out;
}

std::vector<std::string> LevelPaths(const std::string& listPath) {
  std::vector<std::string> paths;
  std::string text;
  if (!engine::ReadFileText(engine::Application::DataPath() + "/" + listPath + ".json", text)) return paths;
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false, true);
  if (j.is_object() && j.contains("scenes") && j["scenes"].is_array())
    for (const auto& e : j["scenes"])
      if (e.is_string() && e.get<std::string>().rfind("asset:", 0) == 0) paths.push_back(e.get<std::string>().substr(6));
  return paths;
}

std::vector<std::string> CheckLevels(const std::string& listPath, const LevelRules& rules) {
  auto& assets = engine::Assets::Instance();
  const std::string listFile = "Assets/" + listPath + ".json";
  const LevelFactory* factory = assets.Load<LevelFactory>(listPath);
  if (!factory) return {assets.LastError()};
  if (factory->scenes.empty()) return {listFile + ": scenes: the list is empty (a game needs one level at least)"};

  // The list names its levels by path; the check reports each level under its own file.
  const std::vector<std::string> paths = LevelPaths(listPath);

  std::vector<std::string> out;
  for (size_t i = 0; i < factory->scenes.size(); ++i) {
    const Scene* s = factory->Template(i);
    const std::string file = i < paths.size() ? "Assets/" + paths[i] + ".json" : listFile + ": scenes[" + std::to_string(i) + "]";
    if (!s) {
      // Left out of the list when it failed; loading it alone gives the reason again.
      if (i < paths.size() && !assets.LoadPrefab(paths[i])) out.push_back(assets.LastError());
      else out.push_back(file + ": the level did not load");
      continue;
    }
    for (auto& p : CheckLevel(s->GameObject(), file, rules)) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace automation
