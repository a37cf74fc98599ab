// The thread count handed to a software rasteriser: a core for the submitting thread, a cap, the
// driver's own choice on small machines, and a value the user set is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "engine/platform/RasteriserThreads.h"

namespace {

TEST(RasteriserThreads, OneCoreStaysWithTheSubmittingThreadUpToTheCap) {
  struct Case {
    unsigned cores, threads;
  } const cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 3}, {8, 3}, {64, 3}};
  for (const Case& c : cases) EXPECT_EQ(engine::RasteriserThreadsFor(c.cores), c.threads) << c.cores << " cores";
}

TEST(RasteriserThreads, TheVariableIsSetOnceAndAValueAlreadyThereIsKept) {
  const char* before = std::getenv("LP_NUM_THREADS");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  unsetenv("LP_NUM_THREADS");
  engine::LimitRasteriserThreads();
  const unsigned want = engine::RasteriserThreadsFor(std::thread::hardware_concurrency());
  const char* chosen = std::getenv("LP_NUM_THREADS");
  if (want == 0) {
    EXPECT_EQ(chosen, nullptr);
  } else {
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), std::to_string(want));
  }

  setenv("LP_NUM_THREADS", "7", 1);
  engine::LimitRasteriserThreads();
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");

  if (saved) setenv("LP_NUM_THREADS", saved->c_str(), 1);
  else unsetenv("LP_NUM_THREADS");
}

}  // namespace
