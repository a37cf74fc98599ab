// A distance field atlas baked ahead of time (the browser build bakes it while the game is built)
// is taken as it is when it fits the font, and refused when it does not.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "render_helpers.h"

namespace rendertest {
namespace {

TEST(FontAdoptAtlasTest, AFittingAtlasIsUsedAsItIsAndAWrongSizeIsRefused) {
  engine::Font baked, adopted, refused;
  ASSERT_TRUE(baked.LoadFile(FontPath(), 32.0f)) << "the shipped font is missing: " << FontPath();
  ASSERT_TRUE(adopted.LoadFile(FontPath(), 32.0f));
  ASSERT_TRUE(refused.LoadFile(FontPath(), 32.0f));
  const std::vector<std::uint8_t> reference = baked.AtlasPixels();
  ASSERT_FALSE(reference.empty());

  // A recognisable pattern shows the adopted pixels are the ones handed over, not a fresh bake.
  std::vector<std::uint8_t> marked = reference;
  marked[0] = static_cast<std::uint8_t>(marked[0] ^ 0x5A);
  EXPECT_TRUE(adopted.AdoptAtlas(marked));
  EXPECT_EQ(adopted.AtlasPixels(), marked);

  std::vector<std::uint8_t> shortAtlas(reference.begin(), reference.end() - 1);
  EXPECT_FALSE(refused.AdoptAtlas(shortAtlas));
  EXPECT_FALSE(refused.AdoptAtlas({}));
  EXPECT_EQ(refused.AtlasPixels(), reference) << "a refused atlas leaves the font to bake its own";

  engine::Font empty;
  EXPECT_FALSE(empty.AdoptAtlas(reference)) << "no font loaded, nothing to fit";
}

TEST(FontAdoptAtlasTest, FontsLoadedFromFilesTakeTheAtlasTheSourceGives) {
  engine::Font baked;
  ASSERT_TRUE(baked.LoadFile(FontPath(), 32.0f)) << "the shipped font is missing: " << FontPath();
  std::vector<std::uint8_t> marked = baked.AtlasPixels();
  marked.back() = static_cast<std::uint8_t>(marked.back() ^ 0xA5);

  std::vector<std::string> asked;
  engine::Font::SetAtlasSource([&](const std::string& path, const engine::Font& font) {
    asked.push_back(path);
    return font.AtlasWidth() == baked.AtlasWidth() ? marked : std::vector<std::uint8_t>(3, 0);
  });
  engine::Font fitting, other;
  const bool loaded = fitting.LoadFile(FontPath(), 32.0f) && other.LoadFile(FontPath(), 16.0f);
  engine::Font::SetAtlasSource(nullptr);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(asked, (std::vector<std::string>{FontPath(), FontPath()}));
  EXPECT_EQ(fitting.AtlasPixels(), marked);
  // A smaller bake has its own atlas: the source's misfit is ignored and the font bakes.
  EXPECT_EQ(other.AtlasPixels().size(), static_cast<std::size_t>(other.AtlasWidth()) * other.AtlasHeight());
  EXPECT_NE(other.AtlasPixels(), std::vector<std::uint8_t>(3, 0));

  engine::Font plain;
  ASSERT_TRUE(plain.LoadFile(FontPath(), 32.0f));
  EXPECT_EQ(plain.AtlasPixels(), baked.AtlasPixels()) << "without a source every font bakes its own";
}

}  // namespace
}  // namespace rendertest
