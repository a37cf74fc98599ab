// Reading and writing baked distance field atlas files.
#include "engine/render/FontAtlasFile.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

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

// The pixel at `i` (column `x`, row `y`) of an atlas `w` wide as its left, upper and upper-left neighbours foretell
// it: left + upper - upper-left, held to 0..255 (none beyond the edges: 0). Over the smooth
// distance field most pixels then differ from their prediction by 0 or 1, which deflate packs
// far tighter than the rows' differences alone.
std::uint8_t PredictPixel(const std::uint8_t* atlas, std::size_t w, std::size_t x, std::size_t y, std::size_t i) {
  const bool top = y == 0, leftEdge = x == 0;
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
  // The atlas cell of every codepoint up to the last of the typographic marks a font takes
  // besides Latin-1, in order, as laying them all out in one line gives it (a cell does not
  // depend on where its glyph stands); one the font lacks shows its fallback glyph, which is
  // part of the layout too. Each glyph is laid out once: the thousands of codepoints the font
  // lacks share the fallback's cell.
  struct Cell {
    bool drawn = false;  // a glyph without a cell (a space, or no fallback) adds nothing
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
  };
  const auto cellOf = [&font](std::uint32_t cp) {
    std::string one;
    AppendUtf8(one, cp);
    Cell cell;
    font.Layout(one, 64.0f, HAlign::Left, [&cell](const GlyphQuad& q) {
      cell = {true, q.uvMin, q.uvMax};
    });
    return cell;
  };
  std::optional<Cell> fallback;
  for (std::uint32_t cp = 32; cp <= 0x2122; ++cp) {
    if (cp >= 127 && cp < 160) continue;
    Cell cell;
    if (font.HasGlyph(cp)) {
      cell = cellOf(cp);
    } else {
      if (!fallback) fallback = cellOf(cp);
      cell = *fallback;
    }
    if (!cell.drawn) continue;
    fnv.Float(cell.uvMin.x);
    fnv.Float(cell.uvMin.y);
    fnv.Float(cell.uvMax.x);
    fnv.Float(cell.uvMax.y);
  }
  return fnv.h;
}

std::vector<std::uint8_t> AtlasFileRows(const Font& font) {
  const std::vector<std::uint8_t>& atlas = font.AtlasPixels();
  const std::size_t w = static_cast<std::size_t>(font.AtlasWidth());
  std::vector<std::uint8_t> rows(atlas.size());
  for (std::size_t i = 0; i < atlas.size(); ++i)
    rows[i] = static_cast<std::uint8_t>(atlas[i] - PredictPixel(atlas.data(), w, i % w, i / w, i));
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
  return DecodeAtlasFile(file.data(), file.size(), font, why);
}

std::vector<std::uint8_t> DecodeAtlasFile(const std::uint8_t* file, std::size_t fileSize, const Font& font,
                                          std::string& why) {
  const std::size_t w = static_cast<std::size_t>(font.AtlasWidth());
  const std::size_t h = static_cast<std::size_t>(font.AtlasHeight());
  if (!font.IsLoaded() || w == 0 || h == 0) {
    why = "no font to fit";
    return {};
  }
  if (fileSize < kHeaderBytes || std::memcmp(file, kMagic, 8) != 0) {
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
  if (!InflateExactly(file + kHeaderBytes, fileSize - kHeaderBytes, w * h, atlas)) {
    why = "its pixels are damaged";
    return {};
  }
  // In file order: every pixel's prediction reads only pixels restored before it. Row by row,
  // so no pixel needs a division to find its column.
  std::uint8_t* px = atlas.data();
  for (std::size_t y = 0, i = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x, ++i) px[i] = static_cast<std::uint8_t>(px[i] + PredictPixel(px, w, x, y, i));
  if (PixelChecksum(atlas) != GetU32(&file[20])) {
    why = "its pixels are damaged";
    return {};
  }
  return atlas;
}

bool AdoptBakedAtlas(Font& font, const std::string& fontPath) {
  const std::string path = BakedAtlasPath(fontPath);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    Log::Warn(path + ": no baked atlas; baking it now");
    return false;
  }
  // Read in one piece, into a buffer not cleared first: the file is half a megabyte, and its
  // size is known before.
  std::unique_ptr<std::uint8_t[]> file;
  std::size_t fileSize = 0;
  std::string why;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    why = "cannot be read";
  } else if (static_cast<unsigned long>(size) > kMostFileBytes) {
    why = "is too large to be an atlas";
  } else {
    fileSize = static_cast<std::size_t>(size);
    file.reset(new std::uint8_t[fileSize + 1]);  // never of size 0
    if (std::fread(file.get(), 1, fileSize, f) != fileSize) why = "cannot be read";
  }
  std::fclose(f);
  std::vector<std::uint8_t> atlas;
  if (why.empty()) atlas = DecodeAtlasFile(file.get(), fileSize, font, why);
  if (atlas.empty() || !font.AdoptAtlas(std::move(atlas))) {
    Log::Warn(path + ": the baked atlas does not fit (" + why + "); baking it now");
    return false;
  }
  return true;
}

}  // namespace engine
