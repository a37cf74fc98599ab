// Shared steps of the tests that run the game in a world of their own: putting the process-wide
// services in the state a fresh run starts in, and the "nothing went wrong" check.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/services/Haptics.h"

namespace test_support {

inline std::string SourceAssets() { return std::string(EMBER_SOURCE_DIR) + "/Assets"; }
// The number of levels in the shipped level list (0 when it cannot be read), read when the tests
// that play each level are registered.
int ShippedLevelCount();

// Input, preferences (unless kept, as for a restart), haptics, the random seed, the time scale and
// the Assets folder as a fresh run of the game finds them.
inline void ResetRunState(bool keepPreferences = false) {
  engine::Input::Reset();
  if (!keepPreferences) engine::Preferences::Instance().Reset();
  engine::Haptics::Instance().Reset();
  engine::Random::Seed(1234);
  engine::Time::SetTimeScale(1.0f);
  engine::Assets::Instance().SetRoot(SourceAssets());
}

// Every hook ran without raising and nothing was logged as an error.
inline void ExpectNoErrors(const engine::World& world, const engine::CaptureSink& log) {
  EXPECT_EQ(world.HookFailures(), 0);
  for (const auto& e : log.Entries())
    if (e.level == engine::LogLevel::Error) ADD_FAILURE() << "frame " << e.frame << ": " << e.text;
}

}  // namespace test_support
