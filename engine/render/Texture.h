// CPU-side textures: RGBA8 pixels with row 0 at the bottom (like screen pixels), render targets
// with a depth size, the active render target, and Blit to draw one texture into a target.
// Used where the game needs a readable copy of a texture; the GPU side uploads from these pixels.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Texture {
 public:
  Texture() = default;
  Texture(int width, int height, bool mipmaps = false);
  virtual ~Texture() = default;
  Texture(const Texture&) = default;
  Texture& operator=(const Texture&) = default;

  int width = 0;
  int height = 0;
  bool mipmaps = false;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, bottom row first

  glm::u8vec4 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, glm::u8vec4 c);
  // Copies the rectangle (x, y, w, h) of the active render target into this texture at
  // (destX, destY); parts outside either texture are skipped. Nothing when no target is active.
  void ReadPixels(int x, int y, int w, int h, int destX, int destY);
  // Marks the pixels as final. CPU textures need no upload; the renderer uploads on first use.
  void Apply() { ++version; }
  std::uint32_t version = 0;  // grows with every Apply, so a GPU copy knows it is stale
};

class RenderTexture : public Texture {
 public:
  RenderTexture() = default;
  RenderTexture(int width, int height, int depthBits);

  int depthBits = 0;

  // The target that draws and ReadPixels use; nullptr is the screen.
  static RenderTexture* Active() { return active_; }
  static void SetActive(RenderTexture* rt) { active_ = rt; }
  // A scratch target of the given size; give it back with ReleaseTemporary.
  static RenderTexture* GetTemporary(int width, int height, int depthBits);
  static void ReleaseTemporary(RenderTexture* rt);

 private:
  static inline RenderTexture* active_ = nullptr;
};

// Draws `src` over the whole of `dst`, scaling with the nearest pixel when the sizes differ.
void Blit(const Texture& src, RenderTexture& dst);

}  // namespace engine
