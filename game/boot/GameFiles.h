// The files a run of the game cannot do without, checked at start so that a missing or broken one
// is one clear error before play, instead of a game that stops half way (a panel that never shows,
// a level that never loads).
#pragma once
#include <string>
#include <vector>

namespace game {

// The font the UI and the world texts are drawn with, inside the Assets folder.
std::string UiFontPath();

struct GameFilesCheck {
  std::string fatal;                  // why the game cannot be played at all (empty: it can)
  std::vector<std::string> problems;  // files the game plays on without (a broken font), logged
};

// Loads every panel layout and the level list (levels that fail are reported and left out) and
// checks the font. Needs the Assets root set and a current world.
GameFilesCheck CheckGameFiles();

}  // namespace game
