// The level check: loads the level list and every level it names and reports what is wrong
// with them, each problem with its file and the field at fault, e.g.
//   Assets/Levels/Level07.json: prefab.children[12] "Stone05": StoneObject.power: must be above 0, is -5
// Format mistakes (a misspelt field, a wrong type) are the loader's own reports, which also name
// the file and the JSON path. Used by the level tests in CI and by designers.
#pragma once
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace automation {

struct LevelRules {
  float moveSpeed = 4.0f;      // the lava head's speed, to turn the goal's distance into play time
  float minSeconds = 20.0f;    // a straight run to the goal takes at least this long
  float maxSeconds = 60.0f;    // and at most this long
  float lateralLimit = 7.5f;   // obstacles lie on the ground: |z| from the start at most this
  float playableExtent = 1000.0f;  // every object lies within this distance of the start, on each axis
};

// Problems of the level list at `listPath` and of every level in it; empty when all is well.
std::vector<std::string> CheckLevels(const std::string& listPath = "Data/LevelFactory", const LevelRules& rules = {});
// Problems of one level template loaded from `path`.
std::vector<std::string> CheckLevel(const engine::SceneObject& root, const std::string& path, const LevelRules& rules = {});

// The resource paths the level list names, in order ("Levels/Level01", ...), read from its file
// under the application's data path.
std::vector<std::string> LevelPaths(const std::string& listPath = "Data/LevelFactory");

// The forward distance from a level's start anchor to its goal, or a negative number when the
// level has no usable goal.
float GoalDistance(const engine::SceneObject& root);

}  // namespace automation
