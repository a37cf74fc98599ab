// Bakes the distance field atlas of a font into the file kept beside it (FontAtlasFile.h), so
// the game, on the desktop and in the browser, loads the atlas instead of baking it at start.
//   bake_font_atlas <font.ttf> [<out.atlas>]     writes the atlas (default: beside the font)
//   bake_font_atlas --check <font.ttf> [<atlas>] exits 1 unless the file is what a bake makes
// The atlas is baked as the game loads its UI font (bake height and glyph set) and compressed
// with zlib at its strongest; the game reads it with the same decoder it reads PNGs with.
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/FontAtlasFile.h"
#include "game/boot/GameFiles.h"

namespace {

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data) {
  z_stream z{};
  // The strongest settings: the file is made once and read on every start.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return result == Z_STREAM_END ? out : std::vector<std::uint8_t>{};
}

bool Bake(const std::string& fontPath, std::vector<std::uint8_t>& bytes, engine::Font& font) {
  if (!font.LoadFile(fontPath, game::kUiBakeHeight, game::kUiGlyphs)) {
    std::fprintf(stderr, "bake_font_atlas: cannot load %s: %s\n", fontPath.c_str(), font.LastError().c_str());
    return false;
  }
  const std::vector<std::uint8_t> rows = Deflate(engine::AtlasFileRows(font));
  if (rows.empty()) {
    std::fprintf(stderr, "bake_font_atlas: cannot compress the atlas of %s\n", fontPath.c_str());
    return false;
  }
  bytes = engine::AtlasFileBytes(font, rows);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc > 1 && std::string(argv[1]) == "--check";
  const int first = check ? 2 : 1;
  if (argc - first < 1 || argc - first > 2) {
    std::fprintf(stderr, "usage: bake_font_atlas [--check] <font.ttf> [<out.atlas>]\n");
    return 2;
  }
  const std::string fontPath = argv[first];
  const std::string atlasPath = argc - first == 2 ? argv[first + 1] : engine::BakedAtlasPath(fontPath);
  engine::Font font;
  std::vector<std::uint8_t> bytes;
  if (!Bake(fontPath, bytes, font)) return 1;
  if (check) {
    std::ifstream in(atlasPath, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file != bytes) {
      std::fprintf(stderr,
                   "bake_font_atlas: %s is not the atlas %s bakes to; bake it again with\n"
                   "  bake_font_atlas %s %s\n",
                   atlasPath.c_str(), fontPath.c_str(), fontPath.c_str(), atlasPath.c_str());
      return 1;
    }
    std::printf("%s is up to date\n", atlasPath.c_str());
    return 0;
  }
  std::ofstream out(atlasPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "bake_font_atlas: cannot write %s\n", atlasPath.c_str());
    return 1;
  }
  std::printf("%s: %dx%d atlas, %zu bytes\n", atlasPath.c_str(), font.AtlasWidth(), font.AtlasHeight(), bytes.size());
  return 0;
}
