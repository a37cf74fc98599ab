// PNG writing and reading through stb_image_write and stb_image.
#include "engine/render/Image.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"

#if !defined(__EMSCRIPTEN__)
#include <zlib.h>

#include <cstdlib>

namespace {
// PNG data through zlib's fastest setting rather than stb's own deflate: a screenshot is written
// in a fraction of the time (often all a headless run does besides its frames). stb frees the
// result with free().
unsigned char* ZlibCompress(unsigned char* data, int size, int* outSize, int /*quality*/) {
  uLongf bound = compressBound(static_cast<uLong>(size));
  auto* out = static_cast<unsigned char*>(std::malloc(bound));
  if (out && compress2(out, &bound, data, static_cast<uLong>(size), Z_BEST_SPEED) == Z_OK) {
    *outSize = static_cast<int>(bound);
    return out;
  }
  std::free(out);
  return nullptr;
}
}  // namespace
#define STBIW_ZLIB_COMPRESS ZlibCompress
#endif

// File-local copies of stb so no other user in the program can clash with these symbols.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace engine {
namespace {
// Every row filtered by its left neighbour: stb would otherwise try all five filters on every
// row, which costs more than it saves on the game's frames.
constexpr int kPngFilter = 1;
}  // namespace

bool WritePng(const std::string& path, int w, int h, const std::uint8_t* rgba) {
  if (w <= 0 || h <= 0 || rgba == nullptr) {
    Log::Error("WritePng: nothing to write to " + path);
    return false;
  }
  stbi_write_force_png_filter = kPngFilter;
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba, w * 4)) {
    Log::Error("WritePng: cannot write " + path);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgba) {
  int channels = 0;
  // The final 4 makes stb deliver RGBA whatever the file stores; `channels` receives the file's
  // own count and goes unread.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    Log::Error("ReadPng: cannot read " + path);
    w = h = 0;
    rgba.clear();
    return false;
  }
  // Widened before multiplying, so the byte count is not computed in int.
  rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

bool InflateExactly(const std::uint8_t* data, std::size_t dataSize, std::size_t size, std::vector<std::uint8_t>& out) {
  constexpr std::size_t kMost = 1u << 30;  // stb's decoder counts in int
  out.clear();
  if (dataSize == 0 || dataSize > kMost || size > kMost) return false;
  // Decoded into a buffer the decoder fills (not cleared first: half a megabyte for the font's
  // atlas), with one spare byte: a stream that holds more fills it and is refused.
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size + 1]);
  const int got = stbi_zlib_decode_buffer(reinterpret_cast<char*>(buffer.get()), static_cast<int>(size + 1),
                                          reinterpret_cast<const char*>(data), static_cast<int>(dataSize));
  if (got < 0 || static_cast<std::size_t>(got) != size) return false;
  out.assign(buffer.get(), buffer.get() + size);
  return true;
}

void FlipRows(std::uint8_t* rgba, int w, int h) {
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  // Stopping at h / 2 swaps each pair once: with h = 5, rows 0 and 4, then 1 and 3, trade places
  // and row 2 stays.
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = rgba + static_cast<std::size_t>(y) * stride;
    std::uint8_t* b = rgba + static_cast<std::size_t>(h - 1 - y) * stride;
    std::swap_ranges(a, a + stride, b);
  }
}

}  // namespace engine
