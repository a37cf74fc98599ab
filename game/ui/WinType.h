// Kind of a window: carried as data with the window; no code branches on it.
#pragma once
#include <cstdint>

namespace ORVEX::UIFramework {

enum class WinType : std::int32_t {
  None = 200,
  Normal = 201,     // hides the game itself
  Interlude = 202,  // shown together with the game and operable (cut-scenes)
  Notify = 203,     // shown together with the game as a notice at one side of the screen
};

}  // namespace ORVEX::UIFramework
