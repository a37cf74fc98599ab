// The game's flow states; GameManager holds the current one.
#pragma once
#include <cstdint>

enum class GameState : std::int32_t {
  None = 0,      // before the first switch
  Ready = 1,     // level shown from the overview; the player has not started
  Playing = 2,   // the lava runs and is steered
  Pause = 3,     // the lava is frozen while the settings are open
  Fail = 4,      // the level was lost
  Complete = 5,  // the level was won
};
