// Pixel access, read-back and blits of CPU textures.
#include "engine/render/Texture.h"

#include <algorithm>

namespace engine {

// Keeps pixels in one byte array, indexed by (y * width + x) * 4, and moves them between textures
// through the bounds-checked GetPixel and SetPixel. A new texture starts as transparent black, and
// negative sizes become 0. The active render target is shared state: ReadPixels copies from it, so
// a caller sets it first, and releasing that target clears it.
Texture::Texture(int w, int h, bool mip)
    : width(std::max(w, 0)), height(std::max(h, 0)), mipmaps(mip),
      rgba(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4, 0) {}

glm::u8vec4 Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Texture::SetPixel(int x, int y, glm::u8vec4 c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  rgba[i] = c.r;
  rgba[i + 1] = c.g;
  rgba[i + 2] = c.b;
  rgba[i + 3] = c.a;
}

void Texture::ReadPixels(int x, int y, int w, int h, int destX, int destY) {
  const RenderTexture* src = RenderTexture::Active();
  if (!src) return;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const int sx = x + col, sy = y + row;
      // Skipped here so the destination keeps its old pixel; GetPixel would return zeros and
      // overwrite it.
      if (sx < 0 || sy < 0 || sx >= src->width || sy >= src->height) continue;
      SetPixel(destX + col, destY + row, src->GetPixel(sx, sy));
    }
}

RenderTexture::RenderTexture(int w, int h, int depth) : Texture(w, h, false), depthBits(depth) {}

RenderTexture* RenderTexture::GetTemporary(int w, int h, int depth) { return new RenderTexture(w, h, depth); }

void RenderTexture::ReleaseTemporary(RenderTexture* rt) {
  // Otherwise Active() would go on returning a deleted target.
  if (active_ == rt) active_ = nullptr;
  delete rt;
}

void Blit(const Texture& src, RenderTexture& dst) {
  if (dst.width == 0 || dst.height == 0) return;
  if (src.width == dst.width && src.height == dst.height && src.rgba.size() == dst.rgba.size()) {
    dst.rgba = src.rgba;
    return;
  }
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x) {
      // Rounds down: going from width 4 to 2, x = 0 and 1 read columns 0 and 2. A source with a
      // zero side yields transparent black.
      const int sx = src.width > 0 ? x * src.width / dst.width : 0;
      const int sy = src.height > 0 ? y * src.height / dst.height : 0;
      dst.SetPixel(x, y, src.GetPixel(sx, sy));
    }
}

}  // namespace engine
