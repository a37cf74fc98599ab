// TrueType loading, metrics, kerning and distance-field atlas baking on top of stb_truetype. The
// file is checked (FontTables) before stb_truetype reads it, and the character map and kerning
// are looked up by the checked reader, so a damaged font is refused instead of read out of bounds.
#include "engine/render/Font.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/FontTables.h"

namespace {
// The rectangle packer sorts its glyph cells by size; cells of equal size must keep their order,
// or the atlas layout would depend on the C library's sort (the desktop's and the browser's
// differ), and one baked atlas file could not serve both. An insertion sort on the packer's own
// interface: a few hundred cells, sorted a handful of times per font load.
void StableSort(void* base, std::size_t count, std::size_t size, int (*less)(const void*, const void*)) {
  auto* bytes = static_cast<unsigned char*>(base);
  std::vector<unsigned char> held(size);
  for (std::size_t i = 1; i < count; ++i) {
    std::memcpy(held.data(), bytes + i * size, size);
    std::size_t j = i;
    while (j > 0 && less(bytes + (j - 1) * size, held.data()) > 0) {
      std::memcpy(bytes + j * size, bytes + (j - 1) * size, size);
      --j;
    }
    std::memcpy(bytes + j * size, held.data(), size);
  }
}
}  // namespace

// Kept file-local so another user of stb in the program cannot clash with these symbols.
// The rectangle packer comes first: the font code then uses it instead of its own fallback.
#define STBRP_SORT StableSort
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

namespace {

// Typographic marks that menus and messages use besides Latin-1.
constexpr std::uint32_t kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C,
                                              0x201D, 0x2022, 0x2026, 0x20AC, 0x2122};

// A glyph cell may be this many line heights across; a larger one comes from a damaged box.
constexpr int kMaxCellLineHeights = 4;
// The distance-field bake costs about (cell pixels x outline points) per glyph. A font whose sum
// exceeds this (many times the shipped font's) is refused rather than stalling the first frame.
constexpr double kMaxBakeWork = 4.0e9;

}  // namespace

std::uint32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  std::uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<std::size_t>(extra) >= text.size()) {
    // Truncated sequence: consume what is there so the caller always moves on.
    ++i;
    while (i < text.size() && (byte(i) & 0xC0) == 0x80) ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const std::uint8_t b = byte(i + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) {
      i += static_cast<std::size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  // Overlong forms and surrogates are not valid text.
  static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0xFFFD;
  return cp;
}

void AppendUtf8(std::string& text, std::uint32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    text += static_cast<char>(cp);
  } else if (cp < 0x800) {
    text += static_cast<char>(0xC0 | (cp >> 6));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    text += static_cast<char>(0xE0 | (cp >> 12));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (cp >> 18));
    text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

struct Font::Impl {
  std::vector<std::uint8_t> ttf;
  FontTables tables;
  stbtt_fontinfo info{};
  float scale = 1.0f;  // font units -> baked pixels
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

namespace {
Font::AtlasSource& AtlasSourceSlot() {
  static Font::AtlasSource source;
  return source;
}
}  // namespace

bool Font::LoadFile(const std::string& path, float bakePixelHeight, GlyphSet glyphs) {
  glyphs_.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    lastError_ = std::string("cannot open it: ") + std::strerror(errno);
    Log::Error("Font: cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  // A font is a few hundred kilobytes; a far larger file is not one and is not read whole.
  constexpr std::size_t kMaxFontBytes = 32u * 1024u * 1024u;
  std::vector<std::uint8_t> data;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && data.size() <= kMaxFontBytes)
    data.insert(data.end(), buf, buf + n);
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError || data.size() > kMaxFontBytes) {
    lastError_ = readError ? "cannot be read" : "is too large to be a font";
    Log::Error("Font: " + path + " " + lastError_);
    return false;
  }
  if (!LoadMemory(std::move(data), bakePixelHeight, glyphs)) {
    Log::Error("Font: " + path + " is not a usable font: " + lastError_);
    return false;
  }
  if (const AtlasSource& source = AtlasSourceSlot()) {
    std::vector<std::uint8_t> atlas = source(path, *this);
    if (!atlas.empty()) AdoptAtlas(std::move(atlas));
  }
  return true;
}

void Font::SetAtlasSource(AtlasSource source) { AtlasSourceSlot() = std::move(source); }

bool Font::LoadMemory(std::vector<std::uint8_t> ttf, float bakePixelHeight, GlyphSet glyphs) {
  glyphs_.clear();
  kern_.clear();
  atlas_.clear();
  baked_ = false;
  atlasW_ = atlasH_ = 0;
  lastError_.clear();
  impl_->ttf = std::move(ttf);
  if (bakePixelHeight < 4.0f || bakePixelHeight > 512.0f) {
    lastError_ = "the bake height " + std::to_string(bakePixelHeight) + " is out of range";
    return false;
  }
  FontTables& tables = impl_->tables;
  if (!tables.Check(impl_->ttf, lastError_)) return false;
  stbtt_fontinfo& info = impl_->info;
  if (!stbtt_InitFont(&info, impl_->ttf.data(), 0)) {
    lastError_ = "the rasteriser cannot read it";
    return false;
  }
  // Characters and kerning come from the checked reader; the rasteriser reads outlines only.
  info.kern = 0;
  info.gpos = 0;

  bakeHeight_ = bakePixelHeight;
  padding_ = std::max(2, static_cast<int>(bakePixelHeight / 8.0f));
  sdfBytesPerPixel_ = static_cast<float>(kSdfEdge) / static_cast<float>(padding_);
  impl_->scale = stbtt_ScaleForPixelHeight(&info, bakePixelHeight);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  const float perUnit = 1.0f / static_cast<float>(asc - desc);  // font units -> line heights
  ascent_ = static_cast<float>(asc) * perUnit;
  descent_ = static_cast<float>(desc) * perUnit;
  lineAdvance_ = static_cast<float>(asc - desc + gap) * perUnit;
  int bx0, by0, bx1, by1;
  capHeight_ = stbtt_GetGlyphBox(&info, tables.GlyphIndex('H'), &bx0, &by0, &bx1, &by1)
                   ? static_cast<float>(by1) * perUnit
                   : ascent_ * 0.7f;

  std::vector<std::uint32_t> wanted;
  for (std::uint32_t c = 32; c < 127; ++c) wanted.push_back(c);
  if (glyphs == GlyphSet::Latin1)
    for (std::uint32_t c = 160; c < 256; ++c) wanted.push_back(c);
  for (std::uint32_t c : kExtraCodepoints) wanted.push_back(c);
  latin1_.assign(256, -1);
  const int maxCell = kMaxCellLineHeights * static_cast<int>(bakePixelHeight) + 2 * padding_;
  double bakeWork = 0;
  for (std::uint32_t cp : wanted) {
    const int fg = tables.GlyphIndex(cp);
    if (fg == 0 && cp != ' ') continue;  // not in this font
    Glyph g;
    g.codepoint = cp;
    g.fontGlyph = fg;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, fg, &adv, &lsb);
    g.advance = static_cast<float>(adv) * perUnit;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, fg, impl_->scale, impl_->scale, &x0, &y0, &x1, &y1);
    if (x1 > x0 && y1 > y0 && !stbtt_IsGlyphEmpty(&info, fg)) {
      // The same cell the distance-field baker produces: the bitmap box grown by the padding.
      x0 -= padding_;
      y0 -= padding_;
      x1 += padding_;
      y1 += padding_;
      g.cellW = x1 - x0;
      g.cellH = y1 - y0;
      if (g.cellW > maxCell || g.cellH > maxCell) {
        lastError_ = "the glyph for U+" + std::to_string(cp) + " is " + std::to_string(g.cellW) + "x" +
                     std::to_string(g.cellH) + " pixels at a line height of " + std::to_string(static_cast<int>(bakePixelHeight));
        glyphs_.clear();
        return false;
      }
      bakeWork += static_cast<double>(g.cellW) * g.cellH * (1 + tables.OutlinePoints(fg));
      g.x0 = static_cast<float>(x0);
      g.x1 = static_cast<float>(x1);
      g.y0 = static_cast<float>(-y1);  // bitmap rows run downwards
      g.y1 = static_cast<float>(-y0);
    }
    if (cp < 256) latin1_[cp] = static_cast<std::int16_t>(glyphs_.size());
    glyphs_.push_back(g);
  }
  if (glyphs_.empty()) {
    lastError_ = "it has none of the characters the game shows";
    return false;
  }
  if (bakeWork > kMaxBakeWork) {
    lastError_ = "its outlines are too complex to draw (bake work " + std::to_string(bakeWork) + ")";
    glyphs_.clear();
    return false;
  }
  fallback_ = GlyphFor('?');

  // Dense pair table: a few hundred glyphs, looked up for every letter measured or drawn.
  const std::size_t count = glyphs_.size();
  kern_.assign(count * count, 0.0f);
  bool anyKern = false;
  for (std::size_t a = 0; a < count; ++a) {
    for (std::size_t b = 0; b < count; ++b) {
      const int k = tables.KernAdvance(glyphs_[a].fontGlyph, glyphs_[b].fontGlyph);
      if (k != 0) {
        kern_[a * count + b] = static_cast<float>(k) * perUnit;
        anyKern = true;
      }
    }
  }
  if (!anyKern) kern_.clear();

  // Pack the cells now so layout knows every uv before any pixel is baked.
  std::vector<stbrp_rect> rects(count);
  for (std::size_t i = 0; i < count; ++i) {
    rects[i].id = static_cast<int>(i);
    rects[i].w = glyphs_[i].cellW > 0 ? glyphs_[i].cellW + 1 : 0;  // 1 texel gutter
    rects[i].h = glyphs_[i].cellH > 0 ? glyphs_[i].cellH + 1 : 0;
  }
  bool packed = false;
  for (int w = 256, h = 256; w <= 4096 && !packed; (w == h ? w : h) *= 2) {
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(w));
    stbrp_context ctx;
    stbrp_init_target(&ctx, w, h, nodes.data(), w);
    for (auto& r : rects) r.was_packed = 0;
    if (stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) == 1) {
      packed = true;
      atlasW_ = w;
      atlasH_ = h;
    }
  }
  if (!packed) {
    lastError_ = "its glyphs do not fit a 4096x4096 atlas";
    glyphs_.clear();
    return false;
  }
  for (const auto& r : rects) {
    glyphs_[static_cast<std::size_t>(r.id)].atlasX = r.x;
    glyphs_[static_cast<std::size_t>(r.id)].atlasY = r.y;
  }
  return true;
}

bool Font::HasGlyph(std::uint32_t codepoint) const {
  if (codepoint < 256) return !latin1_.empty() && latin1_[codepoint] >= 0;
  // The few extra marks sit at the end of the table (as GlyphFor reads them).
  for (std::size_t i = glyphs_.size(); i-- > 0;) {
    if (glyphs_[i].codepoint < 256) break;
    if (glyphs_[i].codepoint == codepoint) return true;
  }
  return false;
}

int Font::GlyphFor(std::uint32_t codepoint) const {
  if (codepoint < 256) {
    const int g = latin1_.empty() ? -1 : latin1_[codepoint];
    if (g >= 0) return g;
    return codepoint < 32 ? -1 : fallback_;  // control characters draw nothing
  }
  // The few extra marks sit at the end of the table.
  for (std::size_t i = glyphs_.size(); i-- > 0;) {
    if (glyphs_[i].codepoint < 256) break;
    if (glyphs_[i].codepoint == codepoint) return static_cast<int>(i);
  }
  return fallback_;
}

float Font::LineWidth(std::string_view text, float pixelSize) const {
  float pen = 0.0f;
  int prev = -1;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::uint32_t cp = DecodeUtf8(text, i);
    if (cp == '\n') break;
    const int g = GlyphFor(cp);
    if (g < 0) continue;
    if (prev >= 0) pen += Kern(prev, g);
    pen += glyphs_[static_cast<std::size_t>(g)].advance;
    prev = g;
  }
  return pen * pixelSize;
}

int Font::LineCount(std::string_view text) const {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

glm::vec2 Font::Measure(std::string_view text, float pixelSize) const {
  if (glyphs_.empty()) return glm::vec2(0.0f);
  float width = 0.0f;
  int lines = 0;
  std::size_t start = 0;
  while (true) {
    ++lines;
    width = std::max(width, LineWidth(text.substr(start), pixelSize));
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  const float height = (ascent_ - descent_) * pixelSize +
                       static_cast<float>(lines - 1) * LineAdvance(pixelSize);
  return {width, height};
}

glm::vec2 Font::AlignOrigin(int lineCount, float pixelSize, HAlign h, VAlign v,
                            const glm::vec2& boxSize) const {
  glm::vec2 o(0.0f);
  o.x = h == HAlign::Left ? 0.0f : h == HAlign::Center ? 0.5f * boxSize.x : boxSize.x;
  const float below = static_cast<float>(std::max(lineCount, 1) - 1) * LineAdvance(pixelSize);
  switch (v) {
    case VAlign::Top:
      o.y = boxSize.y - Ascent(pixelSize);
      break;
    case VAlign::Bottom:
      o.y = below - Descent(pixelSize);
      break;
    case VAlign::Middle:
      o.y = 0.5f * boxSize.y + 0.5f * below - 0.5f * CapHeight(pixelSize);
      break;
  }
  return o;
}

const std::vector<std::uint8_t>& Font::AtlasPixels() const {
  if (!baked_) Bake();
  return atlas_;
}

bool Font::AdoptAtlas(std::vector<std::uint8_t> pixels) {
  if (glyphs_.empty() || pixels.size() != static_cast<std::size_t>(atlasW_) * static_cast<std::size_t>(atlasH_))
    return false;
  atlas_ = std::move(pixels);
  baked_ = true;
  return true;
}

void Font::Bake() const {
  baked_ = true;
  atlas_.assign(static_cast<std::size_t>(atlasW_) * static_cast<std::size_t>(atlasH_), 0);
  if (glyphs_.empty()) return;
  // The distance search is costly (a few hundred ms for a full set), so glyphs are shared out
  // over a few threads; each writes its own disjoint atlas cells.
#ifdef __EMSCRIPTEN__
  const unsigned hw = 1;  // browsers without shared memory have no threads
#else
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
#endif
  const unsigned workers = std::min<unsigned>(std::min(hw, 8u), static_cast<unsigned>(glyphs_.size()));
  const auto bakeRange = [this](std::size_t first, std::size_t step) {
    for (std::size_t i = first; i < glyphs_.size(); i += step) {
      const Glyph& g = glyphs_[i];
      if (g.cellW <= 0) continue;
      int w = 0, h = 0, xo = 0, yo = 0;
      unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, impl_->scale, g.fontGlyph, padding_,
                                             kSdfEdge, sdfBytesPerPixel_, &w, &h, &xo, &yo);
      if (!sdf) continue;
      const int cw = std::min(w, g.cellW);
      const int ch = std::min(h, g.cellH);
      for (int y = 0; y < ch; ++y) {
        std::memcpy(&atlas_[static_cast<std::size_t>(g.atlasY + y) * static_cast<std::size_t>(atlasW_) +
                            static_cast<std::size_t>(g.atlasX)],
                    sdf + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                    static_cast<std::size_t>(cw));
      }
      stbtt_FreeSDF(sdf, nullptr);
    }
  };
  if (workers <= 1) {
    bakeRange(0, 1);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (unsigned t = 0; t < workers; ++t) threads.emplace_back(bakeRange, t, workers);
  for (auto& t : threads) t.join();
}

}  // namespace engine
