// A TrueType font: metrics and text measuring on the CPU (no GL context needed), and a signed
// distance field atlas baked on demand so text stays crisp at any size in the UI and the world.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/backend/RenderList.h"

namespace engine {

// One glyph placed by Font::Layout, in pixels with y up; the origin is the left end of the first
// baseline (moved by the horizontal alignment).
struct GlyphQuad {
  glm::vec2 min{0.0f};  // lower-left corner of the glyph's atlas cell
  glm::vec2 max{0.0f};
  glm::vec2 uvMin{0.0f};  // atlas uv at `min`
  glm::vec2 uvMax{0.0f};  // atlas uv at `max`
  std::uint32_t index = 0;  // codepoint index in the text ('\n' and spaces count)
  std::uint32_t line = 0;
};

// Decodes one UTF-8 codepoint at `i` and advances `i`; malformed bytes give U+FFFD.
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& i);
// Appends `cp` as UTF-8; a surrogate half or a value past U+10FFFF, which no text may hold,
// appends U+FFFD instead.
void AppendUtf8(std::string& text, std::uint32_t cp);

// The characters a font is laid out (and its atlas baked) for: Latin-1 with the typographic marks
// menus use, or printable ASCII with those marks, about half the atlas, for texts that need no
// more. Any other character draws the font's '?'.
enum class GlyphSet { Latin1, Ascii };

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Loads a .ttf and lays out the atlas; glyphs are baked at `bakePixelHeight` (line height).
  bool LoadFile(const std::string& path, float bakePixelHeight = 64.0f, GlyphSet glyphs = GlyphSet::Latin1);
  bool LoadMemory(std::vector<std::uint8_t> ttf, float bakePixelHeight = 64.0f, GlyphSet glyphs = GlyphSet::Latin1);
  bool IsLoaded() const { return !glyphs_.empty(); }
  // Why the last load failed, in one line (empty after a success).
  const std::string& LastError() const { return lastError_; }

  // Line metrics for a line height of `pixelSize`; descent is negative (below the baseline).
  float Ascent(float pixelSize) const { return ascent_ * pixelSize; }
  float Descent(float pixelSize) const { return descent_ * pixelSize; }
  float CapHeight(float pixelSize) const { return capHeight_ * pixelSize; }
  float LineAdvance(float pixelSize) const { return lineAdvance_ * pixelSize; }

  // Width of the widest line and height from the first line's ascent to the last's descent.
  glm::vec2 Measure(std::string_view text, float pixelSize) const;
  // Advance width of a single line (stops at the first '\n').
  float LineWidth(std::string_view text, float pixelSize) const;
  int LineCount(std::string_view text) const;

  // Offset from the alignment box's lower-left corner to the layout origin (first baseline,
  // line start before horizontal alignment) for a text of `lineCount` lines. Top puts the ascent
  // at the top, Bottom the last descent at the bottom, Middle centres the capitals.
  glm::vec2 AlignOrigin(int lineCount, float pixelSize, HAlign h, VAlign v,
                        const glm::vec2& boxSize) const;

  // Calls fn(const GlyphQuad&) for every visible glyph. Each line starts at x = 0 (Left), is
  // centred on 0 (Center) or ends at 0 (Right). Does not allocate.
  template <class Fn>
  void Layout(std::string_view text, float pixelSize, HAlign halign, Fn&& fn) const;

  // The distance field atlas (one byte a texel, row 0 at v = 0); baked on first use.
  const std::vector<std::uint8_t>& AtlasPixels() const;
  // Takes an atlas that this code baked earlier for the same font, bake height and glyph set (the
  // game's is baked when the game is built, FontAtlasFile.h, because the bake costs a quarter of a
  // second at start here and seconds on a phone). False, and the atlas is baked on first use as
  // usual, when its size does not fit.
  bool AdoptAtlas(std::vector<std::uint8_t> pixels);
  // Where fonts loaded from files look for such an atlas: called by LoadFile with the file's path
  // once the font is read; an empty result (or one that does not fit) leaves the bake to first
  // use. None by default.
  using AtlasSource = std::function<std::vector<std::uint8_t>(const std::string& path, const Font& font)>;
  static void SetAtlasSource(AtlasSource source);
  int AtlasWidth() const { return atlasW_; }
  int AtlasHeight() const { return atlasH_; }
  float BakePixelHeight() const { return bakeHeight_; }
  // How many atlas bytes the distance changes per baked pixel; with the bake height it turns a
  // texel value into a distance on screen.
  float SdfBytesPerPixel() const { return sdfBytesPerPixel_; }
  static constexpr std::uint8_t kSdfEdge = 128;

  bool HasGlyph(std::uint32_t codepoint) const;

 private:
  struct Glyph {
    std::uint32_t codepoint = 0;
    int fontGlyph = 0;   // glyph index inside the TrueType file
    float advance = 0;   // per pixel of line height
    // Cell relative to the pen at the baseline, in baked pixels, y up.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int atlasX = 0, atlasY = 0, cellW = 0, cellH = 0;
  };
  int GlyphFor(std::uint32_t codepoint) const;  // index into glyphs_, falls back to '?'
  float Kern(int a, int b) const {
    return kern_.empty() ? 0.0f : kern_[static_cast<std::size_t>(a) * glyphs_.size() + b];
  }
  void Bake() const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<Glyph> glyphs_;
  std::vector<std::int16_t> latin1_;  // codepoint 0..255 -> glyph, -1 missing
  std::vector<float> kern_;           // dense pair table per pixel of line height, or empty
  float bakeHeight_ = 64.0f;
  float ascent_ = 0, descent_ = 0, capHeight_ = 0, lineAdvance_ = 1;
  int padding_ = 8;
  float sdfBytesPerPixel_ = 16.0f;
  int atlasW_ = 0, atlasH_ = 0;
  int fallback_ = -1;
  std::string lastError_;
  mutable std::vector<std::uint8_t> atlas_;
  mutable bool baked_ = false;
};

template <class Fn>
void Font::Layout(std::string_view text, float pixelSize, HAlign halign, Fn&& fn) const {
  if (glyphs_.empty() || atlasW_ == 0) return;
  const float k = pixelSize / bakeHeight_;
  const float invW = 1.0f / static_cast<float>(atlasW_);
  const float invH = 1.0f / static_cast<float>(atlasH_);
  std::size_t i = 0;
  std::uint32_t index = 0;
  std::uint32_t line = 0;
  while (i <= text.size()) {
    // Each line is measured first so alignment needs no buffer.
    std::string_view rest = text.substr(i);
    const float width = LineWidth(rest, pixelSize);
    float pen = halign == HAlign::Left ? 0.0f : halign == HAlign::Center ? -0.5f * width : -width;
    const float baseline = -static_cast<float>(line) * LineAdvance(pixelSize);
    int prev = -1;
    bool newline = false;
    while (i < text.size()) {
      const std::uint32_t cp = DecodeUtf8(text, i);
      if (cp == '\n') {
        ++index;
        newline = true;
        break;
      }
      const int g = GlyphFor(cp);
      if (g < 0) {
        ++index;
        continue;
      }
      if (prev >= 0) pen += Kern(prev, g) * pixelSize;
      const Glyph& gl = glyphs_[static_cast<std::size_t>(g)];
      if (gl.cellW > 0 && gl.cellH > 0) {
        GlyphQuad q;
        q.min = {pen + gl.x0 * k, baseline + gl.y0 * k};
        q.max = {pen + gl.x1 * k, baseline + gl.y1 * k};
        q.uvMin = {static_cast<float>(gl.atlasX) * invW,
                   static_cast<float>(gl.atlasY + gl.cellH) * invH};
        q.uvMax = {static_cast<float>(gl.atlasX + gl.cellW) * invW,
                   static_cast<float>(gl.atlasY) * invH};
        q.index = index;
        q.line = line;
        fn(static_cast<const GlyphQuad&>(q));
      }
      pen += gl.advance * pixelSize;
      prev = g;
      ++index;
    }
    if (!newline) break;
    ++line;
  }
}

}  // namespace engine
