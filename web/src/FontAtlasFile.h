// The file of a font's distance field atlas baked while the browser build is made
// (web/tools/bake_font_atlas.cpp writes it, the web main loop reads it): a header, then the atlas
// rows, each stored as its difference from the row above so the package compresses well.
// A fingerprint of the glyph layout keeps an atlas from being used with another font build.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/Font.h"

namespace webfont {

inline constexpr char kMagic[8] = {'E', 'M', 'B', 'S', 'D', 'F', '1', '\n'};
inline constexpr std::size_t kHeaderBytes = 8 + 3 * 4;

// Where the atlas of a font file is packaged.
inline std::string AtlasPathFor(const std::string& fontPath) { return fontPath + ".atlas"; }

// Hash of the atlas size and the uv rectangles of every Latin-1 glyph.
inline std::uint32_t LayoutFingerprint(const engine::Font& font) {
  std::uint32_t h = 2166136261u;
  const auto mix = [&h](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFFu;
      h *= 16777619u;
    }
  };
  const auto mixFloat = [&mix](float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    mix(bits);
  };
  mix(static_cast<std::uint32_t>(font.AtlasWidth()));
  mix(static_cast<std::uint32_t>(font.AtlasHeight()));
  std::string text;
  for (std::uint32_t cp = 32; cp < 256; ++cp) {
    if (cp >= 127 && cp < 160) continue;
    if (cp < 128) {
      text += static_cast<char>(cp);
    } else {
      text += static_cast<char>(0xC0 | (cp >> 6));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  font.Layout(text, 64.0f, engine::HAlign::Left, [&](const engine::GlyphQuad& q) {
    mixFloat(q.uvMin.x);
    mixFloat(q.uvMin.y);
    mixFloat(q.uvMax.x);
    mixFloat(q.uvMax.y);
  });
  return h;
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The file's bytes for the font's (baked) atlas.
inline std::vector<std::uint8_t> Encode(const engine::Font& font) {
  const std::vector<std::uint8_t>& atlas = font.AtlasPixels();
  const std::size_t w = static_cast<std::size_t>(font.AtlasWidth());
  std::vector<std::uint8_t> out(kMagic, kMagic + 8);
  PutU32(out, static_cast<std::uint32_t>(font.AtlasWidth()));
  PutU32(out, static_cast<std::uint32_t>(font.AtlasHeight()));
  PutU32(out, LayoutFingerprint(font));
  out.reserve(out.size() + atlas.size());
  for (std::size_t i = 0; i < atlas.size(); ++i)
    out.push_back(static_cast<std::uint8_t>(i < w ? atlas[i] : atlas[i] - atlas[i - w]));
  return out;
}

// The atlas in `file` when it was baked for exactly this font layout; empty otherwise (with the
// reason in `why`).
inline std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& file, const engine::Font& font,
                                        std::string& why) {
  const std::size_t w = static_cast<std::size_t>(font.AtlasWidth());
  const std::size_t h = static_cast<std::size_t>(font.AtlasHeight());
  if (file.size() < kHeaderBytes || std::memcmp(file.data(), kMagic, 8) != 0) {
    why = "not an atlas file";
    return {};
  }
  if (GetU32(&file[8]) != w || GetU32(&file[12]) != h || file.size() != kHeaderBytes + w * h) {
    why = "made for another atlas size";
    return {};
  }
  if (GetU32(&file[16]) != LayoutFingerprint(font)) {
    why = "made for another glyph layout";
    return {};
  }
  std::vector<std::uint8_t> atlas(file.begin() + kHeaderBytes, file.end());
  for (std::size_t i = w; i < atlas.size(); ++i) atlas[i] = static_cast<std::uint8_t>(atlas[i] + atlas[i - w]);
  return atlas;
}

}  // namespace webfont
