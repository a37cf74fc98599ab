// Baked font atlas files as outside data: read against the shipped font's layout without reading
// or writing outside the file or the atlas, and taken only whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/FontAtlasFile.h"
#include "engine/ui/Graphic.h"
#include "fuzz/FuzzSupport.h"
#include "game/boot/GameFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Setup();
  static engine::Font* font = [] {
    auto* f = new engine::Font;
    if (!f->LoadFile(std::string(EMBER_SOURCE_DIR) + "/Assets/" + engine::Text::kDefaultFont, game::kUiBakeHeight,
                     game::kUiGlyphs))
      std::abort();
    return f;
  }();
  std::string why;
  const std::vector<std::uint8_t> atlas = engine::DecodeAtlasFile(std::vector<std::uint8_t>(data, data + size), *font, why);
  if (!atlas.empty() && atlas.size() != static_cast<std::size_t>(font->AtlasWidth()) * font->AtlasHeight()) std::abort();
  if (atlas.empty() && why.empty()) std::abort();  // a refusal always says why
  return 0;
}
