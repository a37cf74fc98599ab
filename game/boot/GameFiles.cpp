// Checking the game's own files before play.
#include "game/boot/GameFiles.h"

#include <cstdint>

#include "engine/assets/Assets.h"
#include "engine/prefs/Preferences.h"
#include "engine/core/Application.h"
#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"
#include "game/core/LevelFactory.h"
#include "game/core/LevelManager.h"
#include "game/core/PendingWin.h"
#include "game/core/SceneManager.h"
#include "game/ui/AttributeHelp.h"
#include "game/ui/WinAttribute.h"

namespace game {

// The font every UI text draws with unless it names another.
std::string UiFontPath() { return engine::Application::DataPath() + "/" + engine::Text::kDefaultFont; }

GameFilesCheck CheckGameFiles() {
  GameFilesCheck check;
  engine::Assets& assets = engine::Assets::Instance();
  using ORVEX::UIFramework::WinAttribute;
  for (const engine::reflect::TypeInfo* type : ORVEX::UIFramework::AttributeHelp<WinAttribute>::Handle()) {
    const std::string& path = ORVEX::UIFramework::AttributeHelp<WinAttribute>::Of(*type)->Data.path;
    if (!path.empty() && !assets.LoadPrefab(path)) {
      check.fatal = "the layout of the panel " + type->name + " cannot be loaded: " + assets.LastError();
      return check;
    }
  }
  const char* list = ORVEX::Manager::SceneManager::scenePath;
  auto* levels = assets.Load<LevelFactory>(list);
  if (!levels) {
    check.fatal = std::string("the level list cannot be loaded: ") + assets.LastError();
    return check;
  }
  if (const std::string malformed = levels->MalformedEntry(); !malformed.empty()) {
    check.fatal = "the level list cannot be loaded: " + malformed;
    return check;
  }
  // The levels up to the first that loads are read now, the others when the game reaches them;
  // a level that fails is reported when it is read, before it could be played, and left out.
  if (!levels->HasPlayableLevel()) {
    check.fatal = std::string("no level can be played: every level in ") + list + " failed to load";
    return check;
  }
  // The first screen shows the saved level, or the one after it when a win is still to be paid:
  // those levels are read here, while the renderer starts, instead of in the first frame. (A
  // player far into the game would otherwise wait for every level before it at the first frame.)
  const engine::Preferences& prefs = engine::Preferences::Instance();
  const std::int32_t saved = prefs.GetInt(ORVEX::Manager::LevelManager::LevelKey, 0);
  if (saved >= 0) levels->GetScene(ORVEX::Manager::PendingWin::LevelToShow(saved, prefs.GetInt(ORVEX::Manager::PendingWin::Key, -1)));
  // The font is checked whole (tables and outlines), as drawing would read it; the font code has
  // already logged why it cannot be used.
  // Loaded once: the renderer draws with the font checked here.
  auto font = std::make_unique<engine::Font>();
  if (font->LoadFile(UiFontPath(), kUiBakeHeight, kUiGlyphs)) check.font = std::move(font);
  else check.problems.push_back(UiFontPath() + ": " + font->LastError());
  return check;
}

}  // namespace game
