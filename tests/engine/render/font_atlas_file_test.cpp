// The atlas baked beside the shipped font: it decodes to exactly what the font bakes itself, and
// a damaged, cut or foreign file is refused with a reason (and, through AdoptBakedAtlas, a line
// naming the file) while the font bakes its own as if there were no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/FontAtlasFile.h"
#include "game/boot/GameFiles.h"
#include "render_helpers.h"
#include "tests/support/TempFiles.h"

namespace rendertest {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct UiFont {
  engine::Font font;
  UiFont() { EXPECT_TRUE(font.LoadFile(FontPath(), game::kUiBakeHeight, game::kUiGlyphs)) << font.LastError(); }
};

TEST(FontAtlasFileTest, TheShippedAtlasIsWhatTheFontBakes) {
  UiFont ui;
  const std::vector<std::uint8_t> file = Bytes(test_support::ReadFile(engine::BakedAtlasPath(FontPath())));
  ASSERT_FALSE(file.empty()) << "no baked atlas beside " << FontPath();
  std::string why;
  const std::vector<std::uint8_t> atlas = engine::DecodeAtlasFile(file, ui.font, why);
  ASSERT_FALSE(atlas.empty()) << why;
  EXPECT_EQ(atlas, ui.font.AtlasPixels()) << "a fresh bake differs from the file";

  // The same file for the font laid out for other characters or at another height does not fit.
  engine::Font latin1, smaller;
  ASSERT_TRUE(latin1.LoadFile(FontPath(), game::kUiBakeHeight, engine::GlyphSet::Latin1));
  ASSERT_TRUE(smaller.LoadFile(FontPath(), 32.0f, game::kUiGlyphs));
  EXPECT_TRUE(engine::DecodeAtlasFile(file, latin1, why).empty());
  EXPECT_TRUE(engine::DecodeAtlasFile(file, smaller, why).empty());
}

// The fingerprint is the FNV-1a hash of the atlas size and of the cell of every glyph in one
// line of every codepoint from 32 to U+2122 but the C1 controls, as laid out: the definition
// files were written with, laid out here in full.
std::uint32_t FingerprintByFullLayout(const engine::Font& font) {
  std::uint32_t h = 2166136261u;
  const auto u32 = [&h](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= static_cast<std::uint8_t>(v >> (8 * i));
      h *= 16777619u;
    }
  };
  const auto f32 = [&u32](float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    u32(bits);
  };
  u32(static_cast<std::uint32_t>(font.AtlasWidth()));
  u32(static_cast<std::uint32_t>(font.AtlasHeight()));
  std::string text;
  for (std::uint32_t cp = 32; cp <= 0x2122; ++cp)
    if (cp < 127 || cp >= 160) engine::AppendUtf8(text, cp);
  font.Layout(text, 64.0f, engine::HAlign::Left, [&](const engine::GlyphQuad& q) {
    f32(q.uvMin.x);
    f32(q.uvMin.y);
    f32(q.uvMax.x);
    f32(q.uvMax.y);
  });
  return h;
}

TEST(FontAtlasFileTest, TheLayoutFingerprintIsTheFullLayoutsWhateverTheGlyphSet) {
  struct Case {
    const char* what;
    float height;
    engine::GlyphSet glyphs;
  };
  for (const Case& c : {Case{"the game's glyphs", game::kUiBakeHeight, game::kUiGlyphs},
                        Case{"Latin-1", game::kUiBakeHeight, engine::GlyphSet::Latin1},
                        Case{"smaller", 32.0f, game::kUiGlyphs}}) {
    engine::Font font;
    ASSERT_TRUE(font.LoadFile(FontPath(), c.height, c.glyphs)) << c.what << ": " << font.LastError();
    EXPECT_EQ(engine::AtlasLayoutFingerprint(font), FingerprintByFullLayout(font)) << c.what;
  }
}

TEST(FontAtlasFileTest, ADamagedFileIsRefusedWithItsReason) {
  UiFont ui;
  const std::vector<std::uint8_t> good = Bytes(test_support::ReadFile(engine::BakedAtlasPath(FontPath())));
  ASSERT_GT(good.size(), 200u);
  const auto flipped = [&good](std::size_t at) {
    std::vector<std::uint8_t> f = good;
    f[at] ^= 0x10;
    return f;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* why;
  };
  const Case cases[] = {
      {"empty", {}, "not an atlas file"},
      {"a font instead", Bytes(test_support::ReadFile(FontPath())), "not an atlas file"},
      {"another width", flipped(9), "made for another atlas size"},
      {"another layout", flipped(16), "made for another glyph layout"},
      {"a wrong checksum", flipped(20), "its pixels are damaged"},
      {"a flipped bit inside the pixels", flipped(good.size() / 2), "its pixels are damaged"},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 200), "its pixels are damaged"},
      {"only the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 24), "its pixels are damaged"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_TRUE(engine::DecodeAtlasFile(c.file, ui.font, why).empty()) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
  }
}

TEST(FontAtlasFileTest, AFontWithoutAFittingFileNamesItAndBakesItsOwn) {
  UiFont reference;
  const std::vector<std::uint8_t> baked = reference.font.AtlasPixels();
  const test_support::TempDir dir("atlas");
  const std::string font = dir.File("ui.ttf");
  test_support::WriteFile(font, test_support::ReadFile(FontPath()));
  const std::string good = test_support::ReadFile(engine::BakedAtlasPath(FontPath()));
  struct Case {
    const char* what;
    bool present;
    std::string content;
    bool adopted;
  };
  const Case cases[] = {
      {"missing", false, "", false},
      {"damaged", true, good.substr(0, 24) + std::string(good.size() - 24, '\x7f'), false},
      {"empty", true, "", false},
      {"whole", true, good, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(engine::BakedAtlasPath(font));
    if (c.present) test_support::WriteFile(engine::BakedAtlasPath(font), c.content);
    engine::CaptureSink log;
    engine::Font f;
    ASSERT_TRUE(f.LoadFile(font, game::kUiBakeHeight, game::kUiGlyphs));
    EXPECT_EQ(engine::AdoptBakedAtlas(f, font), c.adopted) << c.what;
    EXPECT_EQ(log.Count(engine::LogLevel::Warn, engine::BakedAtlasPath(font)), c.adopted ? 0 : 1) << c.what;
    EXPECT_EQ(f.AtlasPixels(), baked) << c.what << ": the font draws as with the shipped atlas";
  }
}

}  // namespace
}  // namespace rendertest
