// The preferences file as the game finds it on disk: any bytes are read, reported and set aside
// without a crash, and a store opened on them still saves.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/Preferences.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Setup();
  static const std::string dir = std::filesystem::temp_directory_path() / ("emberline-fuzz-prefs-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/prefs.json", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::Preferences& prefs = engine::Preferences::Instance();
  prefs.Reset();
  prefs.Open(dir);
  prefs.GetIntInRange("Level", 0, 0, 1 << 30);
  prefs.GetFloat("Volume", 1.0f);
  prefs.GetString("Name", "");
  prefs.SetInt("Level", 3);
  prefs.Save();
  prefs.Reset();
  return 0;
}
