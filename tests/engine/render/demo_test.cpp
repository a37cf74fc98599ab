// Renders the demo play frame, writes it as a PNG into the test's own temporary folder and reads
// it back, and checks the frame has the warm, dark look the game is built on.
#include <cstring>

#include "engine/render/Image.h"
#include "tests/support/DemoScene.h"
#include "tests/support/TempFiles.h"
#include "render_helpers.h"

namespace rendertest {
namespace {

class DemoTest : public RenderTest {};

TEST_F(DemoTest, PlayFrameIsDarkBasaltWithGlowingLavaAndWritesPng) {
  Size(540, 960);
  demo::DemoScene scene;
  ASSERT_TRUE(scene.Create(*renderer_));
  engine::RenderList list;
  scene.Fill(list, 2.0f, 540, 960);
  const Frame f = Draw(list);

  test_support::TempDir dir("render-demo");
  const std::string path = dir.File("render_demo.png");
  ASSERT_TRUE(engine::WritePng(path, f.width, f.height, f.rgba.data()));
  int w = 0, h = 0;
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(engine::ReadPng(path, w, h, back));
  ASSERT_EQ(w, f.width);
  ASSERT_EQ(h, f.height);
  ASSERT_EQ(back.size(), f.rgba.size());
  EXPECT_EQ(std::memcmp(back.data(), f.rgba.data(), back.size()), 0) << "the PNG holds the frame drawn";

  // Count dark pixels (ground) and hot pixels (lava: bright, red over green over blue).
  int dark = 0, hot = 0;
  for (int y = 0; y < f.height; y += 4) {
    for (int x = 0; x < f.width; x += 4) {
      const glm::ivec4 p = f.At(x, y);
      const int lum = (p.r * 3 + p.g * 6 + p.b) / 10;
      if (lum < 50) ++dark;
      if (p.r > 200 && p.r > p.g + 40 && p.g > p.b) ++hot;
    }
  }
  const int total = (f.width / 4) * (f.height / 4);
  EXPECT_GT(dark, total / 2) << "the basalt ground should dominate the frame";
  EXPECT_GT(hot, total / 200) << "lava should show as bright orange";
  scene.Destroy(*renderer_);
}

}  // namespace
}  // namespace rendertest
