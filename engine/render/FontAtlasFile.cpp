// Reading and writing baked distance field atlas files.
#include "engine/render/FontAtlasFile.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace engine {
namespace {

constexpr char kMagic[8] = {'E', 'M', 'B', 'S', 'D', 'F', '3', '\n'};
constexpr std::size_t kHeaderBytes = 8 + 4 * 4;
// The largest atlas Font lays out is 4096x4096; a file is never read past a fraction of that.
constexpr std::size_t kMostFileBytes = 16u * 1024u * 1024u;

struct Fnv {
  std::uint32_t h = 2166136261u;
  void Byte(std::uint8_t b) {
    h ^= b;
    h *= 16777619u;
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Float(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    U32(bits);
  }
};

std::uint32_t PixelChecksum(const std::vector<std::uint8_t>& pixels) {
  Fnv fnv;
  for (std::uint8_t p : pixels) fnv.Byte(p);
  return fnv.h;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The pixel at `i` of an atlas `w` wide as its left, upper and upper-left neighbours foretell
// it: left + upper - upper-left, held to 0..255 (none beyond the edges: 0). Over the smooth
// distance field most pixels then differ from their prediction by 0 or 1, which deflate packs
// far tighter than the rows' differences alone.
std::uint8_t PredictPixel(const std::uint8_t* atlas, std::size_t w, std::size_t i) {
  const bool top = i < w, leftEdge = i % w == 0;
  const int left = leftEdge ? 0 : atlas[i - 1];
  const int up = top ? 0 : atlas[i - w];
  const int upLeft = top || leftEdge ? 0 : atlas[i - w - 1];
  const int guess = left + up - upLeft;
  return static_cast<std::uint8_t>(guess < 0 ? 0 : guess > 255 ? 255 : guess);
}

}  // namespace

std::string BakedAtlasPath(const std::string& fontPath) { return fontPath + ".atlas"; }

std::uint32_t AtlasLayoutFingerprint(const Font& font) {
  Fnv fnv;
  fnv.U32(static_cast<std::uint32_t>(font.AtlasWidth()));
  fnv.U32(static_cast<std::uint32_t>(font.AtlasHeight()));
  // Every codepoint up to the last of the typographic marks a font takes besides Latin-1; one
  // the font lacks lays out its fallback glyph, which is part of the layout too.
  std::string text;
  for (std::uint32_t cp = 32; cp <= 0x2122; ++cp) {
    if (cp >= 127 && cp < 160) continue;
    AppendUtf8(text, cp);
  }
  font.Layout(text, 64.0f, HAlign::Left, [&](const GlyphQuad& q) {
    fnv.Float(q.uvMin.x);
    fnv.Float(q.uvMin.y);
    fnv.Float(q.uvMax.x);
    fnv.Float(q.uvMax.y);
  });
  return fnv.h;
}

std::vector<std::uint8_t> AtlasFileRows(const Font& font) {
  const std::vector<std::uint8_t>& atlas = font.AtlasPixels();
  const std::size_t w = static_cast<std::size_t>(font.AtlasWidth());
  std::vector<std::uint8_t> rows(atlas.size());
  for (std::size_t i = 0; i < atlas.size(); ++i)
    rows[i] = static_cast<std::uint8_t>(atlas[i] - PredictPixel(atlas.data(), w, i));
  return rows;
}

std::vector<std::uint8_t> AtlasFileBytes(const Font& font, const std::vector<std::uint8_t>& compressedRows) {
  std::vector<std::uint8_t> out(kMagic, kMagic + 8);
  PutU32(out, static_cast<std::uint32_t>(font.AtlasWidth()));
  PutU32(out, static_cast<std::uint32_t>(font.AtlasHeight()));
  PutU32(out, AtlasLayoutFingerprint(font));
  PutU32(out, PixelChecksum(font.AtlasPixels()));
  out.insert(out.end(), compressedRows.begin(), compressedRows.end());
  return out;
}

std::vector<std::uint8_t> DecodeAtlasFile(const std::vector<std::uint8_t>& file, const Font& font, std::string& why) {
  const std::size_t w = static_cast<std::size_t>(font.AtlasWidth());
  const std::size_t h = static_cast<std::size_t>(font.AtlasHeight());
  if (!font.IsLoaded() || w == 0 || h == 0) {
    why = "no font to fit";
    return {};
  }
  if (file.size() < kHeaderBytes || std::memcmp(file.data(), kMagic, 8) != 0) {
    why = "not an atlas file";
    return {};
  }
  if (GetU32(&file[8]) != w || GetU32(&file[12]) != h) {
    why = "made for another atlas size";
    return {};
  }
  if (GetU32(&file[16]) != AtlasLayoutFingerprint(font)) {
    why = "made for another glyph layout";
    return {};
  }
  std::vector<std::uint8_t> atlas;
  if (!InflateExactly(file.data() + kHeaderBytes, file.size() - kHeaderBytes, w * h, atlas)) {
    why = "its pixels are damaged";
    return {};
  }
  // In file order: every pixel's prediction reads only pixels restored before it.
  for (std::size_t i = 0; i < atlas.size(); ++i)
    atlas[i] = static_cast<std::uint8_t>(atlas[i] + PredictPixel(atlas.data(), w, i));
  if (PixelChecksum(atlas) != GetU32(&file[20])) {
    why = "its pixels are damaged";
    return {};
  }
  return atlas;
}

bool AdoptBakedAtlas(Font& font, const std::string& fontPath) {
  const std::string path = BakedAtlasPath(fontPath);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) {
    Log::Warn(path + ": no baked atlas; baking it now");
    return false;
  }
  std::vector<std::uint8_t> file;
  char buf[65536];
  std::size_t got;
  while (file.size() <= kMostFileBytes && (got = std::fread(buf, 1, sizeof buf, in.get())) > 0)
    file.insert(file.end(), buf, buf + got);
  std::string why;
  std::vector<std::uint8_t> atlas;
  if (std::ferror(in.get())) why = "cannot be read";
  else if (file.size() > kMostFileBytes) why = "is too large to be an atlas";
  else atlas = DecodeAtlasFile(file, font, why);
  if (atlas.empty() || !font.AdoptAtlas(std::move(atlas))) {
    Log::Warn(path + ": the baked atlas does not fit (" + why + "); baking it now");
    return false;
  }
  return true;
}

}  // namespace engine
