// Build-time tool of the browser build: lets web/build.sh ship a font cut down to the characters
// the game loads from it, and proves the cut-down file draws exactly like the original.
//   font_subset codepoints <font.ttf>          prints the codepoints the game takes from the font
//                                              (U+XXXX,U+YYYY,...) for the subsetter
//   font_subset same <font.ttf> <subset.ttf>   exit 0 when both give the same metrics, glyphs,
//                                              advances, kerning of every pair and atlas pixels
// It runs the page's own font code and loads fonts as the game does (its glyph set and bake
// height), so "the same" means the same to the game.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "game/boot/GameFiles.h"

namespace {

// Every codepoint the font code may take from a font lies below this.
constexpr std::uint32_t kLastCodepoint = 0x2FFFF;

std::vector<std::uint32_t> CodepointsOf(const engine::Font& font) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t cp = 1; cp <= kLastCodepoint; ++cp)
    if (font.HasGlyph(cp)) out.push_back(cp);
  return out;
}

// Every glyph placed after every other, one line per first glyph: the quads carry the advances,
// the kerning of each pair and the atlas cells.
std::vector<float> PairLayout(const engine::Font& font, const std::vector<std::uint32_t>& cps) {
  std::string text;
  for (std::uint32_t a : cps) {
    for (std::uint32_t b : cps) {
      engine::AppendUtf8(text, a);
      engine::AppendUtf8(text, b);
    }
    text += '\n';
  }
  std::vector<float> out;
  font.Layout(text, game::kUiBakeHeight, engine::HAlign::Left, [&out](const engine::GlyphQuad& q) {
    out.insert(out.end(), {q.min.x, q.min.y, q.max.x, q.max.y, q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y,
                           static_cast<float>(q.index), static_cast<float>(q.line)});
  });
  return out;
}

bool Load(engine::Font& font, const char* path) {
  if (font.LoadFile(path, game::kUiBakeHeight, game::kUiGlyphs)) return true;
  std::fprintf(stderr, "font_subset: cannot load %s: %s\n", path, font.LastError().c_str());
  return false;
}

int Same(const char* fullPath, const char* subsetPath) {
  engine::Font full, subset;
  if (!Load(full, fullPath) || !Load(subset, subsetPath)) return 1;
  const auto differs = [&](const char* what) {
    std::fprintf(stderr, "font_subset: %s draws differently from %s: %s\n", subsetPath, fullPath, what);
    return 1;
  };
  if (full.Ascent(1) != subset.Ascent(1) || full.Descent(1) != subset.Descent(1) ||
      full.CapHeight(1) != subset.CapHeight(1) || full.LineAdvance(1) != subset.LineAdvance(1))
    return differs("line metrics");
  const std::vector<std::uint32_t> cps = CodepointsOf(full);
  if (CodepointsOf(subset) != cps) return differs("the set of characters");
  if (full.AtlasWidth() != subset.AtlasWidth() || full.AtlasHeight() != subset.AtlasHeight())
    return differs("atlas size");
  if (PairLayout(full, cps) != PairLayout(subset, cps)) return differs("advances, kerning or atlas cells");
  if (full.AtlasPixels() != subset.AtlasPixels()) return differs("glyph shapes in the atlas");
  std::printf("%s: the same %zu characters as %s\n", subsetPath, cps.size(), fullPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "codepoints" && argc == 3) {
    engine::Font font;
    if (!Load(font, argv[2])) return 1;
    std::string list;
    char buf[16];
    for (std::uint32_t cp : CodepointsOf(font)) {
      std::snprintf(buf, sizeof buf, "%sU+%04X", list.empty() ? "" : ",", static_cast<unsigned>(cp));
      list += buf;
    }
    std::printf("%s\n", list.c_str());
    return 0;
  }
  if (mode == "same" && argc == 4) return Same(argv[2], argv[3]);
  std::fprintf(stderr, "usage: font_subset codepoints <font.ttf> | font_subset same <font.ttf> <subset.ttf>\n");
  return 2;
}
