// PNG files for screenshots and tests (RGBA8 pixels, top row first), and the zlib decoder they
// use, for other packed data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes `w`x`h` RGBA8 pixels (top row first) as a PNG; false (and a logged error) on failure.
bool WritePng(const std::string& path, int w, int h, const std::uint8_t* rgba);

// Reads any PNG as RGBA8, top row first.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgba);

// Decodes the zlib stream `data` into exactly `size` bytes. False when the stream is damaged or
// does not hold exactly that many bytes; never writes or reads outside the buffers.
bool InflateExactly(const std::uint8_t* data, std::size_t dataSize, std::size_t size, std::vector<std::uint8_t>& out);

// Reverses the row order in place (GL reads bottom row first).
void FlipRows(std::uint8_t* rgba, int w, int h);

}  // namespace engine
