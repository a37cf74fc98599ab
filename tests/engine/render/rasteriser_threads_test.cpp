// The thread count handed to a software rasteriser: set when nothing is set, and a value the user
// set is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/RasteriserThreads.h"

namespace {

TEST(RasteriserThreads, TheVariableIsSetOnceAndAValueAlreadyThereIsKept) {
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  unsetenv("LP_NUM_THREADS");
  engine::LimitRasteriserThreads();
  const char* chosen = std::getenv("LP_NUM_THREADS");
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(std::string(chosen), std::to_string(engine::kRasteriserThreads));

  setenv("LP_NUM_THREADS", "7", 1);
  engine::LimitRasteriserThreads();
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");

  if (saved) setenv("LP_NUM_THREADS", saved->c_str(), 1);
  else unsetenv("LP_NUM_THREADS");
}

}  // namespace
