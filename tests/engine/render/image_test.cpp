// PNG writing and reading.
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "render_helpers.h"
#include "tests/support/TempFiles.h"

namespace rendertest {
namespace {

TEST(ImageTest, PngRoundTripKeepsEveryPixelAndRowOrder) {
  const int w = 7, h = 5;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
  // 37 is odd, so the values repeat only after 256 bytes; all 140 bytes here differ, and a swapped
  // row, pixel or channel cannot go unnoticed.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFF);
  const test_support::TempDir dir("png-roundtrip");
  const std::string path = dir.File("roundtrip.png");
  ASSERT_TRUE(engine::WritePng(path, w, h, px.data()));
  int rw = 0, rh = 0;
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(engine::ReadPng(path, rw, rh, back));
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  EXPECT_EQ(back, px);
}

TEST(ImageTest, FailuresAreReportedNotIgnored) {
  // Declared ahead of the failing calls so that the check at the end can find their log line.
  engine::CaptureSink log;
  const std::uint8_t px[4] = {1, 2, 3, 4};
  EXPECT_FALSE(engine::WritePng("/nonexistent-dir/x.png", 1, 1, px));
  const test_support::TempDir dir("png-empty");
  EXPECT_FALSE(engine::WritePng(dir.File("empty.png"), 0, 1, px));
  // Starts non-zero and non-empty, so the checks below show that a failed read resets the width
  // and empties the buffer.
  int w = 1, h = 1;
  std::vector<std::uint8_t> back(4);
  EXPECT_FALSE(engine::ReadPng("/nonexistent-dir/x.png", w, h, back));
  EXPECT_EQ(w, 0);
  EXPECT_TRUE(back.empty());
  EXPECT_TRUE(log.Contains("cannot write"));
}

TEST(ImageTest, FlipRowsReversesRowOrder) {
  std::uint8_t px[2 * 3 * 4];
  for (int i = 0; i < 24; ++i) px[i] = static_cast<std::uint8_t>(i / 8);  // row index per byte
  engine::FlipRows(px, 2, 3);
  EXPECT_EQ(px[0], 2);
  // With three rows the middle one stays in place; each row is 2 * 4 = 8 bytes.
  EXPECT_EQ(px[8], 1);
  EXPECT_EQ(px[16], 0);
}

}  // namespace
}  // namespace rendertest
