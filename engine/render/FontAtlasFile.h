// The file of a font's distance field atlas, baked when the game is built (tools/font_atlas) and
// kept beside the font, so neither the desktop nor the browser spends its start on the bake:
// a header (size, a fingerprint of the glyph layout, a checksum of the pixels), then the atlas
// as one zlib stream, each pixel stored as its difference from what its left, upper and
// upper-left neighbours predict, which the smooth distance field turns into long runs of small
// numbers. The stream may be deflated (the file kept beside the font) or stored (the browser's
// package, whose own gzip compresses it better than the file's deflate does); both read alike.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Font.h"

namespace engine {

// Where the baked atlas of a font file is kept.
std::string BakedAtlasPath(const std::string& fontPath);

// Hash of the atlas size and the uv rectangles of every glyph the font lays out: an atlas made
// for another font, bake height or glyph set does not match.
std::uint32_t AtlasLayoutFingerprint(const Font& font);

// The font's atlas pixels as the file stores them before compression (their differences from
// the predictions).
std::vector<std::uint8_t> AtlasFileRows(const Font& font);
// The whole file: the header for `font` and `compressedRows`, a zlib stream of AtlasFileRows.
std::vector<std::uint8_t> AtlasFileBytes(const Font& font, const std::vector<std::uint8_t>& compressedRows);

// The atlas in `file` when it was baked for exactly this font layout and is whole; empty
// otherwise, with the reason in `why`.
std::vector<std::uint8_t> DecodeAtlasFile(const std::vector<std::uint8_t>& file, const Font& font, std::string& why);
std::vector<std::uint8_t> DecodeAtlasFile(const std::uint8_t* file, std::size_t fileSize, const Font& font,
                                          std::string& why);

// Gives `font`, loaded from `fontPath`, the atlas baked beside it. When there is none, or it
// is damaged or made for another layout, says so with the file's name and returns false: the
// font then bakes its own on first use, as it would without the file.
bool AdoptBakedAtlas(Font& font, const std::string& fontPath);

}  // namespace engine
