// The files a run of the game cannot do without, checked at start so that a missing or broken one
// is one clear error before play, instead of a game that stops half way (a panel that never shows,
// a level that never loads).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Font.h"

namespace game {

// The font the UI and the world texts are drawn with, inside the Assets folder.
std::string UiFontPath();
// The characters it is laid out for: every text the game shows is ASCII, so its atlas (baked
// beside the font by tools/font_atlas) holds only those.
inline constexpr engine::GlyphSet kUiGlyphs = engine::GlyphSet::Ascii;
inline constexpr float kUiBakeHeight = 64.0f;  // pixels of line height in the atlas

struct GameFilesCheck {
  std::string fatal;                  // why the game cannot be played at all (empty: it can)
  std::vector<std::string> problems;  // files the game plays on without (a broken font), logged
  std::unique_ptr<engine::Font> font; // the UI font as checked, for the renderer; null when broken
};

// Loads every panel layout and the level list (levels that fail are reported and left out) and
// checks the font. Needs the Assets root set and a current world.
GameFilesCheck CheckGameFiles();

}  // namespace game
