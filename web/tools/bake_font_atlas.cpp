// Build-time tool of the browser build: bakes the distance field atlas of each font given and
// writes it beside the packaged copy, so the page does not spend its start-up on the bake.
//   bake_font_atlas <font.ttf> <out.atlas> [<font.ttf> <out.atlas> ...]
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/render/Font.h"
#include "web/src/FontAtlasFile.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: bake_font_atlas <font.ttf> <out.atlas> ...\n");
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    engine::Font font;
    // The default bake height, the one the game loads its fonts with.
    if (!font.LoadFile(argv[i])) {
      std::fprintf(stderr, "bake_font_atlas: cannot load %s\n", argv[i]);
      return 1;
    }
    const std::vector<std::uint8_t> bytes = webfont::Encode(font);
    std::ofstream out(argv[i + 1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "bake_font_atlas: cannot write %s\n", argv[i + 1]);
      return 1;
    }
    std::printf("%s: %dx%d atlas\n", argv[i + 1], font.AtlasWidth(), font.AtlasHeight());
  }
  return 0;
}
