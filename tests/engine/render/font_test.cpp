// Font loading, measuring and layout on the CPU (no GL context), and UTF-8 decoding.
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "render_helpers.h"
#include "tests/support/TempFiles.h"

namespace rendertest {
namespace {

using engine::HAlign;
using engine::VAlign;

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestFont().IsLoaded()) << "the shipped font is missing: " << FontPath();
  }
  const engine::Font& font = TestFont();
};

TEST(Utf8Test, DecodesValidSequencesAndReplacesMalformedOnes) {
  struct Case {
    const char* bytes;
    std::uint32_t codepoint;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},          // e acute
      {"\xE2\x82\xAC", 0x20AC, 3},    // euro sign
      {"\xF0\x9F\x94\xA5", 0x1F525, 4},
      {"\x80", 0xFFFD, 1},            // stray continuation byte
      {"\xC3", 0xFFFD, 1},            // cut off at the end of the text
      {"\xE2\x82", 0xFFFD, 2},        // cut off, continuation consumed
      {"\xC0\xAF", 0xFFFD, 2},        // overlong slash
      {"\xED\xA0\x80", 0xFFFD, 3},    // surrogate half
      {"\xC3" "A", 0xFFFD, 1},        // lead byte followed by plain ASCII keeps the ASCII
  };
  for (const Case& c : cases) {
    std::size_t i = 0;
    const std::string_view text(c.bytes);
    EXPECT_EQ(engine::DecodeUtf8(text, i), c.codepoint) << text;
    EXPECT_EQ(i, c.consumed) << text;
  }
}

TEST(Utf8Test, EncodesEachLengthAndReplacesWhatNoTextMayHold) {
  struct Case {
    std::uint32_t codepoint;
    const char* bytes;
  };
  const Case cases[] = {
      {'A', "A"},
      {0x7F, "\x7F"},                     // last one-byte form
      {0x80, "\xC2\x80"},                 // first two-byte form
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},            // first three-byte form
      {0x2122, "\xE2\x84\xA2"},           // trade mark sign
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},      // first four-byte form
      {0x1F525, "\xF0\x9F\x94\xA5"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},     // last codepoint
      {0xD800, "\xEF\xBF\xBD"},           // surrogate halves become U+FFFD
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},         // past the last codepoint
  };
  for (const Case& c : cases) {
    std::string text = "x";  // appends, keeping what was there
    engine::AppendUtf8(text, c.codepoint);
    EXPECT_EQ(text, std::string("x") + c.bytes) << std::hex << c.codepoint;
  }
  // Every valid codepoint decodes back to itself, one whole sequence at a time.
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 97)) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string text;
    engine::AppendUtf8(text, cp);
    std::size_t i = 0;
    ASSERT_EQ(engine::DecodeUtf8(text, i), cp) << std::hex << cp;
    ASSERT_EQ(i, text.size()) << std::hex << cp;
  }
}

TEST_F(FontTest, MeasureScalesWithPixelSizeAndStacksLines) {
  const glm::vec2 small = font.Measure("Level 12", 32.0f);
  const glm::vec2 big = font.Measure("Level 12", 64.0f);
  EXPECT_GT(small.x, 60.0f);
  EXPECT_NEAR(big.x, 2.0f * small.x, 0.01f);
  EXPECT_NEAR(small.y, 32.0f, 0.01f);  // one line: ascent to descent is the line height
  const glm::vec2 two = font.Measure("Level\n12", 32.0f);
  EXPECT_NEAR(two.y, 32.0f + font.LineAdvance(32.0f), 0.01f);
  EXPECT_NEAR(two.x, font.LineWidth("Level", 32.0f), 0.01f);  // widest line
  EXPECT_EQ(font.Measure("", 32.0f).x, 0.0f);
}

TEST_F(FontTest, KerningTightensPairsThatNeedIt) {
  EXPECT_LT(font.LineWidth("AV", 64.0f), font.LineWidth("A", 64.0f) + font.LineWidth("V", 64.0f) - 1.0f);
  EXPECT_NEAR(font.LineWidth("HH", 64.0f), 2.0f * font.LineWidth("H", 64.0f), 0.5f);
}

TEST_F(FontTest, CoversLatin1AndFallsBackToQuestionMark) {
  EXPECT_TRUE(font.HasGlyph(0xE9));
  EXPECT_TRUE(font.HasGlyph(0xDF));
  EXPECT_TRUE(font.HasGlyph(0x20AC));
  EXPECT_FALSE(font.HasGlyph(0x4E2D));
  EXPECT_NEAR(font.LineWidth("\xE4\xB8\xAD", 40.0f), font.LineWidth("?", 40.0f), 0.01f);
  EXPECT_GT(font.LineWidth("caf\xC3\xA9", 40.0f), font.LineWidth("caf", 40.0f));
}

TEST_F(FontTest, LayoutNumbersLettersByCodepointAndStepsLinesDown) {
  std::vector<engine::GlyphQuad> quads;
  font.Layout("a \xC3\xA9\nb", 40.0f, HAlign::Left, [&](const engine::GlyphQuad& q) { quads.push_back(q); });
  ASSERT_EQ(quads.size(), 3u);  // the space has no quad
  EXPECT_EQ(quads[0].index, 0u);
  EXPECT_EQ(quads[1].index, 2u);
  EXPECT_EQ(quads[2].index, 4u);  // after the newline
  EXPECT_EQ(quads[2].line, 1u);
  EXPECT_NEAR(quads[0].min.y - quads[2].min.y, font.LineAdvance(40.0f), 2.0f);
  for (const auto& q : quads) {
    EXPECT_LT(q.min.x, q.max.x);
    EXPECT_LT(q.min.y, q.max.y);
    EXPECT_GE(q.uvMin.x, 0.0f);
    EXPECT_LE(q.uvMax.x, 1.0f);
  }
  // Centred lines straddle x = 0, right-aligned lines end at it.
  float lo = 1e9f, hi = -1e9f;
  font.Layout("WIDE", 40.0f, HAlign::Center, [&](const engine::GlyphQuad& q) {
    lo = std::min(lo, q.min.x);
    hi = std::max(hi, q.max.x);
  });
  EXPECT_NEAR(lo + hi, 0.0f, 4.0f);
  float right = -1e9f;
  font.Layout("WIDE", 40.0f, HAlign::Right, [&](const engine::GlyphQuad& q) { right = std::max(right, q.max.x); });
  EXPECT_NEAR(right, 0.0f, 12.0f);  // the last cell carries its padding past the pen
}

TEST_F(FontTest, AlignOriginPlacesTheBaselineInTheBox) {
  const float px = 40.0f;
  const glm::vec2 box(200.0f, 100.0f);
  struct Case {
    HAlign h;
    VAlign v;
    int lines;
    glm::vec2 want;
  };
  const Case cases[] = {
      {HAlign::Left, VAlign::Top, 1, {0.0f, 100.0f - font.Ascent(px)}},
      {HAlign::Center, VAlign::Bottom, 1, {100.0f, -font.Descent(px)}},
      {HAlign::Right, VAlign::Bottom, 2, {200.0f, font.LineAdvance(px) - font.Descent(px)}},
      {HAlign::Center, VAlign::Middle, 1, {100.0f, 50.0f - 0.5f * font.CapHeight(px)}},
  };
  for (const Case& c : cases) {
    const glm::vec2 o = font.AlignOrigin(c.lines, px, c.h, c.v, box);
    EXPECT_NEAR(o.x, c.want.x, 1e-3f);
    EXPECT_NEAR(o.y, c.want.y, 1e-3f);
  }
}

TEST_F(FontTest, AtlasHoldsDistancesInsideGlyphs) {
  const auto& px = font.AtlasPixels();
  ASSERT_EQ(px.size(), static_cast<std::size_t>(font.AtlasWidth()) * font.AtlasHeight());
  // Sample the middle of the "I" stem through its layout uv: it is well inside the glyph.
  engine::GlyphQuad stem;
  font.Layout("I", 64.0f, HAlign::Left, [&](const engine::GlyphQuad& q) { stem = q; });
  const glm::vec2 uv = 0.5f * (stem.uvMin + stem.uvMax);
  const int x = static_cast<int>(uv.x * font.AtlasWidth());
  const int y = static_cast<int>(uv.y * font.AtlasHeight());
  EXPECT_GT(px[static_cast<std::size_t>(y) * font.AtlasWidth() + x], engine::Font::kSdfEdge + 20);
  // A corner of the cell is outside the glyph.
  const int cx = static_cast<int>(stem.uvMin.x * font.AtlasWidth()) + 1;
  const int cy = static_cast<int>(stem.uvMax.y * font.AtlasHeight()) + 1;
  EXPECT_LT(px[static_cast<std::size_t>(cy) * font.AtlasWidth() + cx], engine::Font::kSdfEdge);
}

TEST(FontLoadTest, MissingOrBrokenFilesFailWithALogLine) {
  engine::CaptureSink log;
  engine::Font f;
  EXPECT_FALSE(f.LoadFile("/nonexistent/font.ttf"));
  EXPECT_TRUE(log.Contains("cannot open"));
  const test_support::TempDir dir("font-junk");
  const std::string junk = dir.File("junk.ttf");
  std::ofstream(junk) << "this is not a font at all, just some text";
  EXPECT_FALSE(f.LoadFile(junk));
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(f.Measure("abc", 20.0f).x, 0.0f);
}

}  // namespace
}  // namespace rendertest
