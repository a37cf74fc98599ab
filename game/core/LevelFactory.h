// The ordered list of level scene templates, a data asset loaded from "Data/LevelFactory".
// The list names its level files; each is read the first time the game needs it, so a start
// reads the levels up to the one it shows rather than every level of the game.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Object.h"

class Scene;

class LevelFactory : public engine::Asset {
 public:
  std::vector<std::string> scenes;  // one level file per entry, in level order ("asset:Levels/Level01")

  // A malformed entry (not "asset:" and a path) makes the whole list unusable: the reason, naming
  // the list's file and the entry, or "" when every entry has the right form. Reads no level.
  std::string MalformedEntry() const;

  // The template of `level` among the levels that load; levels past the end wrap round to the
  // start. The files are read in order as far as that level (past the end: all of them); each
  // one that fails is reported once, when it is first read, and left out. An empty list, a
  // negative level or a list none of whose levels loads is a data error and raises.
  Scene* GetScene(int level) const;
  // Reads the list as far as its first level that loads; false when none does (each failure
  // reported).
  bool HasPlayableLevel() const;
  // Entry `index` of the list, read now when it was not yet; nullptr when it failed to load (or
  // lies past the end).
  Scene* Template(std::size_t index) const;
  // Reads every entry (the level check and the tools that look at all levels).
  void LoadAll() const;

 private:
  // Reads the next entry not yet read; false when every entry has been.
  bool ReadNext() const;

  // What has been read so far, in list order: the reading is the list's own business, so the
  // accessors above stay const for those that only look.
  mutable std::vector<engine::Ref<Scene>> templates_;  // per entry read; null when it failed
  mutable std::vector<std::size_t> loaded_;            // entries that loaded, in order
};
