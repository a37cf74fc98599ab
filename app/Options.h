// The emberline command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "game/boot/GameSession.h"

struct Options {
  bool headless = false;
  int width = 540, height = 960;
  std::optional<std::int64_t> frames;
  std::optional<float> fixedDt;
  std::uint64_t seed = 0;
  bool seedGiven = false;
  std::string script, record;
  float stretchDrags = 0.0f;
  std::optional<int> startLevel;
  bool autoplay = false;
  bool likeAPlayer = false;
  std::optional<int> levels;
  std::string dataDir, assets, log;
  std::string screenshot, shotsDir;
  int every = 60;
  bool reducedMotion = false;
  bool sound = false;
  bool help = false;
};

// Parses argv; on a bad option returns false with a message in `error`.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* UsageText();
// The session options the command line asks for (each platform then adds its own facts).
game::SessionOptions ToSessionOptions(const Options& o);
