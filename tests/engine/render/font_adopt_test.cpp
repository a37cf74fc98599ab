// A distance field atlas baked ahead of time (the browser build bakes it while the game is built)
// is taken as it is when it fits the font, and refused when it does not.
#include <cstdint>
#include <vector>

#include "engine/render/Font.h"
#include "render_helpers.h"

namespace rendertest {
namespace {

TEST(FontAdoptAtlasTest, AFittingAtlasIsUsedAsItIsAndAWrongSizeIsRefused) {
  engine::Font baked, adopted, refused;
  if (!baked.LoadFile(FontPath(), 32.0f)) GTEST_SKIP() << "font missing: " << FontPath();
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

}  // namespace
}  // namespace rendertest
