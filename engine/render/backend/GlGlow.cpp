// Steps 2 and 4 of a frame: the glow chain (the glowing draws at a quarter of the screen's size,
// blurred into the halo at an eighth, only under the tiles the halo can reach) and the composite
// that adds the halo and applies the vignette; the glow buffers they use.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/backend/GlRendererImpl.h"

namespace engine {

using namespace gles;

bool GlRenderer::Impl::GlowPass(const RenderList& list) {
  // The glow chain goes first: its small passes read each other's results, and a tiled
  // rasteriser has to finish a pass before it can be read. Done before the main pass, those waits
  // are short and the big main pass is drawn in one go afterwards.
  bool glowOn = list.glow.enabled && list.glow.intensity > 0.0f && !glowing.empty();
  if (glowOn) {
    MarkGlowTiles(list);
    glowOn = glowTileCount > 0;  // every glowing thing off screen
  }
  if (glowOn) RenderGlow(list);
  return glowOn;
}

void GlRenderer::Impl::FreeGlow() {
  glDeleteFramebuffers(kGlowBuffers, glowFbo);
  glDeleteTextures(kGlowBuffers, glowTex);
  for (int k = 0; k < kGlowBuffers; ++k) glowFbo[k] = glowTex[k] = 0;
  if (glowDepth) glDeleteRenderbuffers(1, &glowDepth);
  glowDepth = 0;
}

void GlRenderer::Impl::BuildGlow() {
  FreeGlow();
  glowW = std::max(1, (width + 3) / 4);
  glowH = std::max(1, (height + 3) / 4);
  haloW = (glowW + 1) / 2;
  haloH = (glowH + 1) / 2;
  glGenTextures(kGlowBuffers, glowTex);
  glGenFramebuffers(kGlowBuffers, glowFbo);
  for (int k = 0; k < kGlowBuffers; ++k) {
    const glm::ivec2 size = GlowSize(k);
    glBindTexture(GL_TEXTURE_2D, glowTex[k]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, glowFbo[k]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glowTex[k], 0);
    if (k == kGlowRaw) {
      glGenRenderbuffers(1, &glowDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, glowDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, glowW, glowH);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, glowDepth);
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void GlRenderer::Impl::Fullscreen() {
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

// The pixel rectangle (x0, y0, x1, y1) that points cover on screen; false when one lies
// behind the camera, which leaves the rectangle unbounded.
bool GlRenderer::Impl::CoverPoint(const glm::vec3& p, glm::vec4& rect) const {
  const glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
  if (c.w <= 1e-4f) return false;
  const glm::vec2 px = (glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(width, height);
  rect = glm::vec4(glm::min(glm::vec2(rect), px), glm::max(glm::vec2(rect.z, rect.w), px));
  return true;
}

// The screen rectangle of a glowing draw: the box round a mesh's bounding sphere (which holds
// the sphere's outline, whatever the perspective), or the vertices of per-frame geometry.
bool GlRenderer::Impl::GlowRect(const DrawItem& it, const RenderList& list, glm::vec4& rect) const {
  rect = EmptyRect();
  if (it.dynamic) {
    const DynamicDraw& d = list.dynamics[it.index];
    for (std::uint32_t i = d.firstIndex; i < d.firstIndex + d.indexCount; ++i)
      if (!CoverPoint(list.vertices[list.indices[i]].position, rect)) return false;
    return true;
  }
  const MeshPlacement& at = placements[it.index];
  for (int k = 0; k < 8; ++k) {
    const glm::vec3 corner(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f);
    if (!CoverPoint(at.centre + at.radius * corner, rect)) return false;
  }
  return true;
}

// Marks the tiles the halo of the glowing draws can reach, and the glow texels the blur must
// fill for them.
void GlRenderer::Impl::SizeTileGrid() {
  tilesX = (width + kCoverTile - 1) / kCoverTile;
  tilesY = (height + kCoverTile - 1) / kCoverTile;
}

void GlRenderer::Impl::MarkGlowTiles(const RenderList& list) {
  SizeTileGrid();
  glowTiles.assign(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY), 0);
  // The blur reaches 8 quarter-size texels (32 pixels); filtering adds a little.
  const float reach = 40.0f;
  glm::ivec4 tiles(tilesX, tilesY, -1, -1);  // marked range, inclusive
  for (const DrawItem& it : glowing) {
    glm::vec4 rect;
    if (!GlowRect(it, list, rect)) rect = glm::vec4(-reach, -reach, width + reach, height + reach);
    const int x0 = std::max(0, static_cast<int>(std::floor((rect.x - reach) / kCoverTile)));
    const int y0 = std::max(0, static_cast<int>(std::floor((rect.y - reach) / kCoverTile)));
    const int x1 = std::min(tilesX - 1, static_cast<int>(std::floor((rect.z + reach) / kCoverTile)));
    const int y1 = std::min(tilesY - 1, static_cast<int>(std::floor((rect.w + reach) / kCoverTile)));
    for (int ty = y0; ty <= y1; ++ty)
      for (int tx = x0; tx <= x1; ++tx) glowTiles[static_cast<std::size_t>(ty * tilesX + tx)] = 1;
    if (x0 <= x1 && y0 <= y1) tiles = glm::ivec4(glm::min(glm::ivec2(tiles), glm::ivec2(x0, y0)),
                                                  glm::max(glm::ivec2(tiles.z, tiles.w), glm::ivec2(x1, y1)));
  }
  glowTileCount = 0;
  for (std::uint8_t t : glowTiles) glowTileCount += t;
  haloPixels = glm::ivec4(tiles.x * kCoverTile, tiles.y * kCoverTile, (tiles.z + 1) * kCoverTile,
                          (tiles.w + 1) * kCoverTile);
}

// Three small passes: the glowing things at quarter size, a wide horizontal blur, then the
// vertical blur plus the unblurred core at an eighth. Few passes matter more than few texels
// here: each pass that reads the previous one has to wait for it to finish.
void GlRenderer::Impl::RenderGlow(const RenderList& list) {
  glBindFramebuffer(GL_FRAMEBUFFER, glowFbo[kGlowRaw]);
  glViewport(0, 0, glowW, glowH);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  if (list.glow.occlusion) {
    // Solid geometry hides the glow behind it; costs a second pass over the opaque meshes.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const DrawItem& it : opaque)
      if (!it.dynamic && MaterialOf(it, list).glow <= 0.0f) DrawScene(it, list, true);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  } else {
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  for (const DrawItem& it : glowing) DrawScene(it, list, true);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  cullState = 0;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Only the texels under the marked tiles are blurred, with a texel of slack for filtering;
  // the horizontal pass also covers the rows the vertical one reads above and below them.
  const glm::ivec4& h = haloPixels;
  const auto scissor = [](int x0, int y0, int x1, int y1, glm::ivec2 size) {
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(size.x, x1), y1 = std::min(size.y, y1);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  };
  glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, glowFbo[kGlowWide]);
  glViewport(0, 0, haloW, glowH);
  scissor(h.x / 8 - 1, h.y / 4 - 10, h.z / 8 + 2, h.w / 4 + 10, GlowSize(kGlowWide));
  Use(blurWide);
  glUniform1i(blurWide.u[kTex], 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, glowTex[kGlowRaw]);
  glUniform2f(blurWide.u[kStep], 1.0f / static_cast<float>(glowW), 0.0f);
  Fullscreen();
  glBindFramebuffer(GL_FRAMEBUFFER, glowFbo[kGlowFinal]);
  glViewport(0, 0, haloW, haloH);
  scissor(h.x / 8 - 1, h.y / 8 - 1, h.z / 8 + 2, h.w / 8 + 2, GlowSize(kGlowFinal));
  Use(blurHalo);
  glUniform1i(blurHalo.u[kTex], 0);
  glUniform1i(blurHalo.u[kGlow0], 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glowTex[kGlowRaw]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, glowTex[kGlowWide]);
  glUniform2f(blurHalo.u[kStep], 0.0f, 1.0f / static_cast<float>(glowH));
  glUniform1f(blurHalo.u[kIntensity], 0.45f);  // how much of the sharp core to keep
  Fullscreen();
  glDisable(GL_SCISSOR_TEST);
}

// The glow added and the vignette applied, over the tiles that need them: the halo's tiles
// the vignette darkens with both, the rest of the halo's with the glow alone (an additive
// blend, no vignette sums), the rest of the vignette's without reading the glow texture.
void GlRenderer::Impl::Composite(const RenderList& list, bool withGlow) {
  const float vignetteAmount = std::clamp(list.glow.vignette, 0.0f, 1.0f);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  SizeTileGrid();
  const auto tileEdge = [](int t, int size) {
    return std::min(1.0f, static_cast<float>(t * kCoverTile) / static_cast<float>(size));
  };
  // The vignette starts where the composite shader's smoothstep leaves 0, at 0.3; a tile needs
  // it when its corner farthest from the middle lies beyond that.
  const auto darkened = [&](int tx, int ty) {
    if (vignetteAmount <= 0.0f) return false;
    const float du = std::max(std::abs(tileEdge(tx, width) - 0.5f), std::abs(tileEdge(tx + 1, width) - 0.5f));
    const float dv = std::max(std::abs(tileEdge(ty, height) - 0.5f), std::abs(tileEdge(ty + 1, height) - 0.5f));
    const glm::vec2 q = glm::vec2(du * aspect, dv) * 1.35f;
    return glm::dot(q, q) > 0.3f;
  };
  enum Cover : int { kNone, kDarken, kGlowOnly, kGlowAndDarken, kCovers };
  const auto coverOf = [&](int tx, int ty) {
    const bool glow = withGlow && glowTiles[static_cast<std::size_t>(ty * tilesX + tx)];
    const bool dark = darkened(tx, ty);
    return glow ? (dark ? kGlowAndDarken : kGlowOnly) : dark ? kDarken : kNone;
  };
  coverVerts.clear();
  std::size_t firstQuad[kCovers] = {}, quads[kCovers] = {};
  for (int cover : {kGlowAndDarken, kGlowOnly, kDarken}) {
    firstQuad[cover] = coverVerts.size() / 4;
    for (int ty = 0; ty < tilesY; ++ty) {
      const float y0 = tileEdge(ty, height), y1 = tileEdge(ty + 1, height);
      for (int tx = 0; tx < tilesX;) {
        if (coverOf(tx, ty) != cover) {
          ++tx;
          continue;
        }
        const int run = tx;
        while (tx < tilesX && coverOf(tx, ty) == cover) ++tx;
        const float x0 = tileEdge(run, width), x1 = tileEdge(tx, width);
        for (const glm::vec2 v : {glm::vec2(x0, y0), glm::vec2(x1, y0), glm::vec2(x1, y1), glm::vec2(x0, y1)})
          coverVerts.push_back(v);
      }
    }
    quads[cover] = coverVerts.size() / 4 - firstQuad[cover];
  }
  if (coverVerts.empty()) return;
  EnsureQuadIndices(static_cast<std::uint32_t>(coverVerts.size() / 4));
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  cullState = 0;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_BLEND);
  glBindVertexArray(coverVao);
  glBindBuffer(GL_ARRAY_BUFFER, coverVbo);
  Upload(GL_ARRAY_BUFFER, coverVboBytes, coverVerts.data(),
         static_cast<GLsizeiptr>(coverVerts.size() * sizeof(glm::vec2)));
  const auto draw = [&](const Program& p, int cover) {
    const std::size_t count = quads[cover];
    if (count == 0) return;
    Use(p);
    glBlendFunc(GL_ONE, cover == kGlowOnly ? GL_ONE : GL_SRC_ALPHA);
    glUniform1f(p.u[kVignette], vignetteAmount);
    glUniform1f(p.u[kAspect], aspect);
    if (cover != kDarken) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, glowTex[kGlowFinal]);
      glUniform1i(p.u[kGlow0], 0);
      glUniform1f(p.u[kIntensity], list.glow.intensity);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(firstQuad[cover] * 6 * sizeof(std::uint32_t)));
    ++stats.drawCalls;
  };
  draw(composite, kGlowAndDarken);
  draw(glowOnly, kGlowOnly);
  draw(vignette, kDarken);
}

}  // namespace engine
