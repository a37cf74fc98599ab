// Font files as outside data: checked, measured, laid out and baked (at a small size, so each input
// stays cheap) without reading outside the file.
#include <vector>

#include "engine/render/Font.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Setup();
  engine::Font font;
  if (!font.LoadMemory(std::vector<std::uint8_t>(data, data + size), 8.0f)) return 0;
  font.Measure("Level 12\nAVA Wo\xE2\x82\xAC", 20.0f);
  font.Layout("Tap to play", 16.0f, engine::HAlign::Center, [](const engine::GlyphQuad&) {});
  font.AtlasPixels();
  return 0;
}
