// Input scripts as outside data (--script): parsed and played for a few frames.
#include <string>

#include "engine/core/Input.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Setup();
  engine::ScriptPlayer player;
  std::string error;
  if (player.Parse(fuzz::Text(data, size), "<fuzz>", error))
    for (std::int64_t frame = 1; frame <= 4; ++frame) player.Emit(frame);
  engine::Input::Reset();
  return 0;
}
