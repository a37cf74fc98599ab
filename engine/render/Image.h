// PNG files for screenshots and tests: RGBA8 pixels, top row first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes `w`x`h` RGBA8 pixels (top row first) as a PNG; false (and a logged error) on failure.
bool WritePng(const std::string& path, int w, int h, const std::uint8_t* rgba);

// Reads any PNG as RGBA8, top row first.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgba);

// Reverses the row order in place (GL reads bottom row first).
void FlipRows(std::uint8_t* rgba, int w, int h);

}  // namespace engine
