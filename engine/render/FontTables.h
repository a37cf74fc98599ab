// A TrueType file read as outside data: a check, before the rasteriser sees the file, that every
// table it declares and every glyph outline it holds lies inside the file and stays within a work
// budget; and bounds-checked lookups of characters and kerning, so those tables are never read
// unchecked. A font shipped with the game can still arrive damaged (a partial download, a bad
// disk); the font code then reports it and the game runs on without that font.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FontTables {
 public:
  // Checks `ttf` whole. False with a one-line reason in `error` when the file is not a TrueType
  // font this code can read safely. Keeps a pointer to `ttf`, which must outlive this object.
  bool Check(const std::vector<std::uint8_t>& ttf, std::string& error);

  int NumGlyphs() const { return numGlyphs_; }
  // The glyph for a Unicode codepoint, 0 (the missing glyph) when the font has none.
  int GlyphIndex(std::uint32_t codepoint) const;
  // Horizontal kerning between two glyphs in font units (pair positioning or the old kern table).
  int KernAdvance(int glyph1, int glyph2) const;
  // Outline points of a glyph, components included (the rasteriser's cost per pixel).
  int OutlinePoints(int glyph) const;

  // The most outline points one glyph may have, and the most nesting of composite glyphs.
  static constexpr int kMaxGlyphPoints = 4096;
  static constexpr int kMaxCompositeDepth = 8;

 private:
  struct Range {
    std::uint32_t offset = 0, length = 0;
  };
  std::uint32_t U16(std::uint64_t at) const;  // 0 past the end
  std::uint32_t U32(std::uint64_t at) const;
  std::int32_t S16(std::uint64_t at) const;
  bool Inside(std::uint64_t at, std::uint64_t length) const { return at <= size_ && length <= size_ - at; }
  bool GlyphRange(int glyph, std::uint32_t& start, std::uint32_t& end) const;
  bool CheckGlyph(int glyph, int depth, std::string& error);
  bool CheckCmap(std::string& error);
  int CoverageIndex(std::uint64_t coverage, int glyph) const;
  int GlyphClass(std::uint64_t classDef, int glyph) const;
  int PairAdvance(int glyph1, int glyph2) const;

  const std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
  Range head_, hhea_, hmtx_, maxp_, loca_, glyf_, cmap_, kern_, gpos_;
  int numGlyphs_ = 0;
  bool longLoca_ = false;
  std::uint64_t indexMap_ = 0;  // the Unicode character map subtable
  std::uint32_t indexFormat_ = 0;
  // Per glyph: -1 not yet checked, -2 being checked (a cycle), else its outline point count.
  std::vector<int> points_;
  std::vector<double> extents_;  // the largest coordinate of each checked glyph's outline
};

}  // namespace engine
