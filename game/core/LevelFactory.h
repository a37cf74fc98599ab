// The ordered list of level scene templates, a data asset loaded from "Data/LevelFactory".
#pragma once
#include <vector>

#include "engine/core/Object.h"

class Scene;

class LevelFactory : public engine::Asset {
 public:
  std::vector<engine::Ref<Scene>> scenes;  // one template per level, in level order

  // The template of `level`; levels past the end wrap round to the start. An empty list, a
  // negative level or a dead template entry is a data error and raises.
  Scene* GetScene(int level) const;
  // Drops the entries whose level file could not be loaded (the loader has reported each one);
  // the number of levels left.
  int LeaveOutMissing();
};
