// Damaged font files: the shipped font cut short or with its tables and outlines broken is refused
// with a reason that names the file, without reading past the buffer or stalling; and the checked
// character and kerning lookups read the shipped font exactly as the rasteriser does.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/FontTables.h"
#include "render_helpers.h"
#include "tests/support/TempFiles.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace rendertest {
namespace {

// Breaks chosen bytes in copies of the shipped font and expects engine::Font to refuse each copy
// with a matching reason. The byte helpers build on each other: RecordOf finds a table's directory
// entry, TableOf follows it to the table, and GlyphOf goes through head and loca to one outline.
// They index without bounds checks, so the offsets they follow must still be intact when they are
// called. The last test leaves the font whole and compares FontTables with stb_truetype.
std::vector<std::uint8_t> ShippedFont() {
  std::ifstream in(FontPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Be32(const std::vector<std::uint8_t>& f, std::size_t at) {
  // Each shifted byte is widened to unsigned first, because a byte of 0x80 or more shifted by 24
  // would not fit a promoted int.
  return std::uint32_t{f[at]} << 24 | std::uint32_t{f[at + 1]} << 16 | std::uint32_t{f[at + 2]} << 8 | f[at + 3];
}
std::uint32_t Be16(const std::vector<std::uint8_t>& f, std::size_t at) { return std::uint32_t{f[at]} << 8 | f[at + 1]; }
void Put16(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
  f[at] = static_cast<std::uint8_t>(v >> 8);
  f[at + 1] = static_cast<std::uint8_t>(v);
}
// Big-endian, high half first: 0x7fffff00 is stored as 7f ff ff 00.
void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
  Put16(f, at, v >> 16);
  Put16(f, at + 2, v & 0xffff);
}

// Where a table's directory record sits.
std::size_t RecordOf(const std::vector<std::uint8_t>& f, const char* tag) {
  // The file header is 12 bytes with the table count at byte 4, and 16-byte records follow, so
  // record 2 starts at 44. Within a record the tag comes first, the table's offset is at 8 and its
  // length at 12.
  for (std::size_t i = 0, n = Be16(f, 4); i < n; ++i)
    if (std::memcmp(&f[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
  ADD_FAILURE() << "the shipped font has no " << tag << " table";
  return 0;
}
std::size_t TableOf(const std::vector<std::uint8_t>& f, const char* tag) { return Be32(f, RecordOf(f, tag) + 8); }

// The glyph data of a glyph: its offset in the file and its length.
std::pair<std::size_t, std::size_t> GlyphOf(const std::vector<std::uint8_t>& f, int glyph) {
  // The head field at byte 50 selects the loca entry size: 1 means 32-bit byte offsets, otherwise
  // 16-bit entries that hold half the offset, so an entry of 300 means byte 600. A glyph ends
  // where the next entry starts.
  const bool longLoca = Be16(f, TableOf(f, "head") + 50) == 1;
  const std::size_t loca = TableOf(f, "loca"), glyf = TableOf(f, "glyf");
  const std::size_t start = longLoca ? Be32(f, loca + 4 * glyph) : 2 * Be16(f, loca + 2 * glyph);
  const std::size_t end = longLoca ? Be32(f, loca + 4 * glyph + 4) : 2 * Be16(f, loca + 2 * glyph + 2);
  return {glyf + start, end - start};
}

int GlyphForChar(const std::vector<std::uint8_t>& f, char c) {
  engine::FontTables t;
  std::string error;
  EXPECT_TRUE(t.Check(f, error)) << error;
  return t.GlyphIndex(static_cast<unsigned char>(c));
}

TEST(FontDamageTest, TheShippedFontPassesTheCheck) {
  const std::vector<std::uint8_t> font = ShippedFont();
  ASSERT_GT(font.size(), 100000u) << "the shipped font is missing: " << FontPath();
  engine::FontTables t;
  std::string error;
  EXPECT_TRUE(t.Check(font, error)) << error;
  EXPECT_GT(t.NumGlyphs(), 200);
}

// Length 11 is one byte short of the 12-byte header. Length 100 ends inside the directory, since
// six records already reach byte 108.
TEST(FontDamageTest, AFontCutShortAnywhereIsRefused) {
  const std::vector<std::uint8_t> whole = ShippedFont();
  ASSERT_FALSE(whole.empty()) << "the shipped font is missing: " << FontPath();
  // Through the header, the directory, every table, and a cut of only the last bytes.
  for (std::size_t length : {std::size_t{0}, std::size_t{11}, std::size_t{100}, std::size_t{20000},
                             std::size_t{60000}, std::size_t{100000}, whole.size() - 1}) {
    SCOPED_TRACE(length);
    engine::Font font;
    EXPECT_FALSE(font.LoadMemory(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length))));
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_FALSE(font.LastError().empty());
    EXPECT_EQ(font.Measure("Level 1", 32.0f).x, 0.0f);
  }
}

TEST(FontDamageTest, BrokenTablesAndOutlinesAreRefusedWithTheReason) {
  const std::vector<std::uint8_t> whole = ShippedFont();
  ASSERT_FALSE(whole.empty()) << "the shipped font is missing: " << FontPath();
  // Looked up in the undamaged font, because GlyphForChar expects the table check to pass.
  const int a = GlyphForChar(whole, 'A');
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the glyph is handed in as
    // an argument.
    void (*damage)(std::vector<std::uint8_t>&, int glyphA);
    const char* reason;
  };
  // The first four cases damage the directory or a count. The huge GPOS length also probes
  // overflow: added to the table's offset in 32 bits, it would wrap round to a small number that
  // seems to fit.
  const Case cases[] = {
      {"a table past the end", [](std::vector<std::uint8_t>& f, int) { Put32(f, RecordOf(f, "glyf") + 8, 0x7fffff00u); },
       "table 'glyf' lies outside the file"},
      {"a table longer than the file", [](std::vector<std::uint8_t>& f, int) { Put32(f, RecordOf(f, "GPOS") + 12, 0xfffffff0u); },
       "table 'GPOS' lies outside the file"},
      {"more tables than the file holds", [](std::vector<std::uint8_t>& f, int) { Put16(f, 4, 0xffff); },
       "table directory"},
      {"more glyphs than the metrics hold", [](std::vector<std::uint8_t>& f, int) { Put16(f, TableOf(f, "maxp") + 4, 0xfff0); },
       "glyphs need"},
      {"a glyph that contains itself",
       [](std::vector<std::uint8_t>& f, int glyph) {
         // A glyph starts with a ten-byte header: a signed contour count, then xMin, yMin, xMax
         // and yMax. 0xffff reads as -1, which marks a composite, and its first component follows
         // with flags at 10 and a glyph index at 12.
         const std::size_t at = GlyphOf(f, glyph).first;
         Put16(f, at, 0xffff);                            // composite
         Put16(f, at + 10, 0x0002);                       // offsets as bytes, no more components
         Put16(f, at + 12, static_cast<std::uint32_t>(glyph));  // ...made of itself
       },
       "contains itself"},
      {"a component placed far outside",
       [](std::vector<std::uint8_t>& f, int glyph) {
         const std::size_t at = GlyphOf(f, glyph).first;
         Put16(f, at, 0xffff);
         // These flags fix the layout after the index: two 16-bit offsets at 14 and 16, then one
         // 2.14 scale at 18, where 0x7fff is 32767 / 16384.
         Put16(f, at + 10, 0x0002 | 0x0001 | 0x0008);  // word offsets and a scale
         Put16(f, at + 12, 1);
         Put16(f, at + 14, 0x7fff);  // dx
         Put16(f, at + 16, 0x7fff);  // dy
         Put16(f, at + 18, 0x7fff);  // scale just under 2
       },
       "outside the outline's range"},
      {"a glyph with more points than its data",
       [](std::vector<std::uint8_t>& f, int glyph) {
         const std::size_t at = GlyphOf(f, glyph).first;
         const std::uint32_t contours = Be16(f, at);
         // The contour end points start at byte 10, two bytes each, and the last one is the
         // highest point index. With two contours it sits at byte 12, and 4000 there claims 4001
         // points.
         Put16(f, at + 10 + 2 * (contours - 1), 4000);
       },
       "is cut short"},
      {"a glyph box far larger than the line",
       [](std::vector<std::uint8_t>& f, int glyph) {
         const std::size_t at = GlyphOf(f, glyph).first;
         // Read as signed values the box runs from -32768 to 32767, so it is 65535 units wide.
         Put16(f, at + 2, 0x8000);  // xMin
         Put16(f, at + 6, 0x7fff);  // xMax
       },
       "pixels at a line height"},
      {"a character map of an unknown format",
       [](std::vector<std::uint8_t>& f, int) {
         const std::size_t cmap = TableOf(f, "cmap");
         // Every encoding record's subtable gets the new format, so no usable map is left to fall
         // back on. Subtable offsets count from the start of cmap.
         for (std::size_t i = 0, n = Be16(f, cmap + 2); i < n; ++i)
           Put16(f, cmap + Be32(f, cmap + 4 + 8 * i + 4), 2);
       },
       "format 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps one kind of damage from hiding the next.
    std::vector<std::uint8_t> damaged = whole;
    c.damage(damaged, a);
    engine::Font font;
    EXPECT_FALSE(font.LoadMemory(damaged));
    EXPECT_NE(font.LastError().find(c.reason), std::string::npos) << font.LastError();
    EXPECT_FALSE(font.IsLoaded());
  }
}

TEST(FontDamageTest, ADamagedFontFileIsReportedByNameAndDrawsNothing) {
  test_support::TempDir dir("font");
  const std::vector<std::uint8_t> whole = ShippedFont();
  ASSERT_FALSE(whole.empty()) << "the shipped font is missing: " << FontPath();
  const std::string path = dir.File("cut.ttf");
  test_support::WriteFile(path, std::string(whole.begin(), whole.begin() + 60000));
  // The sink has to exist before LoadFile so that it catches the error line.
  engine::CaptureSink log;
  engine::Font font;
  EXPECT_FALSE(font.LoadFile(path));
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Error);
  EXPECT_NE(log.Entries()[0].text.find(path), std::string::npos) << log.Entries()[0].text;
  EXPECT_NE(log.Entries()[0].text.find("lies outside the file"), std::string::npos) << log.Entries()[0].text;
  // This comes after the log checks, so anything it logs cannot upset the count of one entry.
  EXPECT_FALSE(font.LoadFile(dir.Path()));  // a folder is not a font either
}

// The checked reader and the rasteriser's own lookups agree on every character the game draws.
TEST(FontDamageTest, TheCheckedLookupsReadTheShippedFontAsTheRasteriserDoes) {
  std::vector<std::uint8_t> font = ShippedFont();
  ASSERT_FALSE(font.empty()) << "the shipped font is missing: " << FontPath();
  engine::FontTables tables;
  std::string error;
  ASSERT_TRUE(tables.Check(font, error)) << error;
  // stbtt_fontinfo keeps a pointer into the font bytes, so the vector must stay alive and
  // unresized while info is used.
  stbtt_fontinfo info{};
  ASSERT_TRUE(stbtt_InitFont(&info, font.data(), 0));
  std::vector<int> glyphs;
  for (std::uint32_t cp = 32; cp < 0x2200; ++cp) {
    ASSERT_EQ(tables.GlyphIndex(cp), stbtt_FindGlyphIndex(&info, static_cast<int>(cp))) << "U+" << cp;
    // Kerning is compared for every ordered pair, so the cost grows with the square of this list.
    // Only two character ranges are taken, and glyph 0, the missing glyph, is left out.
    if ((cp < 256 || cp >= 0x2000) && tables.GlyphIndex(cp) != 0) glyphs.push_back(tables.GlyphIndex(cp));
  }
  int kerned = 0;
  for (int g1 : glyphs)
    for (int g2 : glyphs) {
      const int k = tables.KernAdvance(g1, g2);
      ASSERT_EQ(k, stbtt_GetGlyphKernAdvance(&info, g1, g2)) << g1 << "," << g2;
      // The comparison adds 0 or 1, counting pairs with any kerning. Without that count, two
      // readers that both returned zero throughout would pass.
      kerned += k != 0;
    }
  EXPECT_GT(kerned, 100);  // the shipped font does kern
}

}  // namespace
}  // namespace rendertest
