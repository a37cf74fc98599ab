// Quads of glyphs and shapes: world text (drawn in the main pass) and the UI layer (the frame's
// last step), batched by program and atlas over one shared index buffer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Font.h"
#include "engine/render/backend/GlRendererImpl.h"

namespace engine {

using namespace gles;

namespace {

// Turns the render list's shapes and texts into quads of four vertices and draws them in runs that
// share program and atlas. World text and UI take the same path: sort the items, build vertices,
// record batches through PushBatch, upload once and let DrawBatches issue the draws. Quad n owns
// vertices 4n to 4n + 3, which the shared index buffer relies on. A batch is therefore recorded
// before its quad's vertices are added, while the vertex count divided by four is still that
// quad's number.
int UiProgramFor(UIShape shape) {
  switch (shape) {
    case UIShape::Rect:
    case UIShape::RoundedRect:
    case UIShape::Circle: return kUiBox;
    case UIShape::Coin: return kUiCoin;
    case UIShape::Gear: return kUiGear;
    case UIShape::VibrationIcon: return kUiVibration;
    case UIShape::MusicIcon: return kUiMusic;
    case UIShape::Star: return kUiStar;
    case UIShape::Spark: return kUiSpark;
    case UIShape::Hand: return kUiHand;
  }
  return kUiBox;
}

// The box family tells its members apart by this number in the shape slot.
float BoxKind(UIShape shape) {
  return shape == UIShape::Circle ? 2.0f : shape == UIShape::RoundedRect ? 1.0f : 0.0f;
}

void PackColor(const glm::vec4& c, std::uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) {
    const float v = std::clamp(c[i], 0.0f, 1.0f);
    // The added 0.5 rounds to nearest, as the cast drops the fraction: 0.5 gives 127.5 + 0.5 =
    // 128, and 1.0 gives 255.5, stored as 255.
    out[i] = static_cast<std::uint8_t>(v * 255.0f + 0.5f);
  }
}

// A glyph's quad from `mn` to `mx`, corners from the lower left round, with its atlas uvs.
struct GlyphCorners {
  glm::vec2 pos[4], uv[4];
};
GlyphCorners CornersOf(const glm::vec2& mn, const glm::vec2& mx, const GlyphQuad& g) {
  return {{{mn.x, mn.y}, {mx.x, mn.y}, {mx.x, mx.y}, {mn.x, mx.y}},
          {{g.uvMin.x, g.uvMin.y}, {g.uvMax.x, g.uvMin.y}, {g.uvMax.x, g.uvMax.y}, {g.uvMin.x, g.uvMax.y}}};
}

}  // namespace

void GlRenderer::Impl::DrawWorldText(const RenderList& list) {
  // Depth-tested, blended, never writes depth.
  textItems.clear();
  for (std::uint32_t i = 0; i < list.worldTexts.size(); ++i)
    textItems.push_back({list.worldTexts[i].order, i});
  // std::sort does not keep equal items in place, so the list position decides between equal
  // orders and overlapping texts do not swap from frame to frame.
  std::sort(textItems.begin(), textItems.end(), [](const UiItem& a, const UiItem& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  textVerts.clear();
  textBatches.clear();
  for (const UiItem& it : textItems) BuildWorldText(list, list.worldTexts[it.seq]);
  if (!textVerts.empty()) {
    // Must come before the vertex array is bound, because growing the index buffer leaves none
    // bound.
    EnsureQuadIndices(static_cast<std::uint32_t>(textVerts.size() / 4));
    glBindVertexArray(textVao);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo);
    Upload(GL_ARRAY_BUFFER, textVboBytes, textVerts.data(),
           static_cast<GLsizeiptr>(textVerts.size() * sizeof(TextVertex)));
    Use(worldText);
    glUniformMatrix4fv(worldText.u[kViewProj], 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(worldText.u[kAtlas], 0);
    glDisable(GL_CULL_FACE);
    cullState = 0;
    glEnable(GL_BLEND);
    // Colour is mixed by the source alpha, while ZERO and ONE leave the target's own alpha as it
    // was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    DrawBatches(textBatches, nullptr);
  }
}

void GlRenderer::Impl::UiPass(const RenderList& list) {
  // Pixels from the lower left.
  uiItems.clear();
  const auto quadCount = static_cast<std::uint32_t>(list.uiQuads.size());
  for (std::uint32_t i = 0; i < quadCount; ++i) uiItems.push_back({list.uiQuads[i].order, i});
  // Texts are numbered on from the quads, so one seq covers both lists: with 10 quads, seq 3 is
  // quad 3 and seq 12 is text 2. At equal order the quads draw first, under the texts.
  for (std::uint32_t i = 0; i < list.uiTexts.size(); ++i)
    uiItems.push_back({list.uiTexts[i].order, quadCount + i});
  std::sort(uiItems.begin(), uiItems.end(), [](const UiItem& a, const UiItem& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  uiVerts.clear();
  uiBatches.clear();
  for (const UiItem& it : uiItems) {
    if (it.seq < quadCount) {
      const UIQuad& q = list.uiQuads[it.seq];
      // BuildUiQuad adds four vertices whatever the size, so an empty shape has to be skipped
      // before its batch is recorded.
      if (q.size.x <= 0.0f || q.size.y <= 0.0f) continue;
      PushBatch(uiBatches, static_cast<std::uint32_t>(uiVerts.size() / 4), 0,
                  UiProgramFor(q.shape));
      BuildUiQuad(q);
    } else {
      BuildUiText(list, list.uiTexts[it.seq - quadCount]);
    }
  }
  // Glyphs count here as well as shapes, since each takes four vertices.
  stats.uiQuads = static_cast<int>(uiVerts.size() / 4);
  if (!uiVerts.empty()) {
    EnsureQuadIndices(static_cast<std::uint32_t>(uiVerts.size() / 4));
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    cullState = 0;
    glEnable(GL_BLEND);
    // The source factor ONE expects colours already multiplied by their alpha, unlike the world
    // text's blending.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    Upload(GL_ARRAY_BUFFER, uiVboBytes, uiVerts.data(),
           static_cast<GLsizeiptr>(uiVerts.size() * sizeof(UiVertex)));
    // DrawBatches sets the viewport and atlas uniforms only on a change of program; clearing this
    // makes the first batch set them.
    current = nullptr;
    DrawBatches(uiBatches, ui);
  }
}

// Makes room for at least this many quads and never shrinks. Growth at least doubles the size,
// from a floor of 1024, so a slowly growing frame seldom rebuilds the buffer: needing 1500 after
// 1024 makes 2048.
void GlRenderer::Impl::EnsureQuadIndices(std::uint32_t quads) {
  if (quads <= quadIboQuads) return;
  std::uint32_t n = std::max<std::uint32_t>(quads, std::max<std::uint32_t>(1024, quadIboQuads * 2));
  std::vector<std::uint32_t> idx(static_cast<std::size_t>(n) * 6);
  for (std::uint32_t q = 0; q < n; ++q) {
    const std::uint32_t b = q * 4;
    std::uint32_t* o = &idx[static_cast<std::size_t>(q) * 6];
    // Two triangles that share the diagonal from corner 0 to corner 2: quad 1 has b = 4 and gives
    // 4, 5, 6 and 4, 6, 7.
    o[0] = b, o[1] = b + 1, o[2] = b + 2, o[3] = b, o[4] = b + 2, o[5] = b + 3;
  }
  // A vertex array records its element buffer, so without this the unbinding below would strip the
  // index buffer from whichever array was bound. Arrays that already refer to quadIbo stay valid,
  // as only its storage is replaced.
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
               idx.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  quadIboQuads = n;
}

// An id out of range falls back to the first font; null means that no font was added.
const FontEntry*GlRenderer::Impl::FontFor(FontId id) const {
  if (fonts.empty()) return nullptr;
  return &fonts[id < fonts.size() ? id : 0];
}

// Adds one quad to the last batch when it uses the same program and texture.
void GlRenderer::Impl::PushBatch(std::vector<Batch>& batches, std::uint32_t quadIndex, GLuint atlas, int program) {
  if (!batches.empty()) {
    Batch& b = batches.back();
    // The quad must also follow straight on from the batch, because a batch is drawn as one
    // unbroken range of indices.
    if (b.firstQuad + b.quadCount == quadIndex && b.atlas == atlas && b.program == program) {
      ++b.quadCount;
      return;
    }
  }
  batches.push_back({quadIndex, 1, atlas, program});
}

void GlRenderer::Impl::BuildUiQuad(const UIQuad& q) {
  // Room for the anti-aliased rim and the soft edge outside the shape itself.
  float margin = 1.5f + q.softnessPx;
  // A spark of 40 by 20 pixels without softness gets 1.5 + 10 = 11.5 pixels on each side.
  if (q.shape == UIShape::Spark) margin += 0.5f * std::min(q.size.x, q.size.y);
  const glm::vec2 half = 0.5f * glm::abs(q.size);
  const glm::vec2 ext = half + margin;
  const float a = glm::radians(q.rotationDeg);
  const float c = std::cos(a), s = std::sin(a);
  UiVertex v{};
  // The shape's own half size, without the margin; `local` below runs out to the enlarged corners.
  v.half = half;
  PackColor(q.color, v.color);
  PackColor(q.outlineColor, v.color2);
  v.params = {BoxKind(q.shape), q.cornerRadiusPx, q.softnessPx, q.outlinePx};
  v.clip = q.clip.Enabled() ? glm::vec4(q.clip.min, q.clip.size) : glm::vec4(0.0f);
  const glm::vec2 corners[4] = {{-ext.x, -ext.y}, {ext.x, -ext.y}, {ext.x, ext.y}, {-ext.x, ext.y}};
  for (const glm::vec2& l : corners) {
    v.local = l;
    // Turns the corner counter-clockwise, with y up, before moving it to the centre: at 90 degrees
    // (10, 0) becomes (0, 10).
    v.pos = q.center + glm::vec2(c * l.x - s * l.y, s * l.x + c * l.y);
    uiVerts.push_back(v);
  }
}

void GlRenderer::Impl::BuildUiText(const RenderList& list, const UIText& t) {
  const FontEntry* fe = FontFor(t.font);
  if (!fe || t.textCount == 0 || t.pixelSize <= 0.0f) return;
  const Font& font = *fe->font;
  const std::string_view text = list.Text(t);
  const glm::vec2 origin =
      t.position + font.AlignOrigin(font.LineCount(text), t.pixelSize, t.halign, t.valign, t.boxSize);
  // The number of baked pixels that the byte range 0 to 255 spans: at 32 steps a pixel, about 8.
  const float pxPerAtlasUnit = 255.0f / font.SdfBytesPerPixel();
  // The atlas holds distances only this far (in baked pixels) outside each glyph.
  const float maxOutline = static_cast<float>(Font::kSdfEdge) / font.SdfBytesPerPixel();
  const bool hasFx = t.fxCount > 0 && t.fxFirst + t.fxCount <= list.letterFx.size();
  UiVertex v{};
  PackColor(t.color, v.color);
  PackColor(t.outlineColor, v.color2);
  v.clip = t.clip.Enabled() ? glm::vec4(t.clip.min, t.clip.size) : glm::vec4(0.0f);
  font.Layout(text, t.pixelSize, t.halign, [&](const GlyphQuad& g) {
    glm::vec2 mn = origin + g.min, mx = origin + g.max;
    float scale = 1.0f;
    if (hasFx && g.index < t.fxCount) {
      const LetterFx& fx = list.letterFx[t.fxFirst + g.index];
      // Leaves only this glyph out, before it has a batch or vertices; the layout goes on with the
      // next.
      if (fx.alpha <= 0.0f || fx.scale <= 0.0f) return;
      // The letter scales about its own moved centre, so a 10 by 20 glyph at scale 2 covers 20 by
      // 40 around the same point.
      const glm::vec2 mid = 0.5f * (mn + mx) + fx.offsetPx;
      const glm::vec2 h = 0.5f * (mx - mn) * fx.scale;
      mn = mid - h;
      mx = mid + h;
      scale = fx.scale;
      glm::vec4 c = t.color, c2 = t.outlineColor;
      c.a *= fx.alpha;
      c2.a *= fx.alpha;
      PackColor(c, v.color);
      PackColor(c2, v.color2);
    }
    const float pxPerBake = t.pixelSize * scale / font.BakePixelHeight();
    // The outline grows with the letter but stops one pixel short of the distance the atlas holds:
    // with maxOutline 4 and pxPerBake 0.5 the limit is 1 pixel. For tiny text the limit goes
    // negative, which the max below turns into no outline.
    const float outline = std::min(t.outlinePx * scale, maxOutline * pxPerBake - 1.0f);
    v.params = {0.0f, pxPerAtlasUnit * pxPerBake, 0.0f, std::max(0.0f, outline)};
    const GlyphCorners q = CornersOf(mn, mx, g);
    PushBatch(uiBatches, static_cast<std::uint32_t>(uiVerts.size() / 4), fe->texture, kUiText);
    for (int k = 0; k < 4; ++k) {
      v.pos = q.pos[k];
      v.uv = q.uv[k];
      uiVerts.push_back(v);
    }
  });
}

void GlRenderer::Impl::BuildWorldText(const RenderList& list, const WorldTextDraw& t) {
  const FontEntry* fe = FontFor(t.font);
  if (!fe || t.textCount == 0 || t.size <= 0.0f) return;
  const Font& font = *fe->font;
  const std::string_view text = list.Text(t);
  // Laid out with the line height as the unit of length, centred on the model's origin.
  const glm::vec2 origin =
      font.AlignOrigin(font.LineCount(text), t.size, HAlign::Left, t.valign, glm::vec2(0.0f));
  TextVertex v{};
  PackColor(t.color, v.color);
  font.Layout(text, t.size, t.halign, [&](const GlyphQuad& g) {
    const glm::vec2 mn = origin + g.min, mx = origin + g.max;
    const GlyphCorners q = CornersOf(mn, mx, g);
    // DrawWorldText passes no program table, so the number only has to be the same for each glyph
    // to let them share a batch.
    PushBatch(textBatches, static_cast<std::uint32_t>(textVerts.size() / 4), fe->texture, 0);
    for (int k = 0; k < 4; ++k) {
      // Transformed here and not in the shader, so texts with different models can go into one
      // draw.
      v.pos = glm::vec3(t.model * glm::vec4(q.pos[k], 0.0f, 1.0f));
      v.uv = q.uv[k];
      textVerts.push_back(v);
    }
  });
}

// Draws quad batches; `programs` is indexed by each batch's program (nullptr: one program).
void GlRenderer::Impl::DrawBatches(const std::vector<Batch>& batches, const Program* programs) {
  // Differs from 0, the atlas value of plain shapes, so the first batch binds its texture
  // whichever it is.
  GLuint bound = ~0u;
  for (const Batch& b : batches) {
    if (programs) {
      const Program& p = programs[b.program];
      if (current != &p) {
        Use(p);
        glUniform2f(p.u[kInvViewport], 1.0f / static_cast<float>(width),
                    1.0f / static_cast<float>(height));
        glUniform1i(p.u[kAtlas], 0);
      }
    }
    if (b.atlas != bound) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, b.atlas);
      bound = b.atlas;
    }
    // The last argument is a byte offset into the bound index buffer: quad 3 starts at 3 * 6 * 4 =
    // 72.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(b.firstQuad) * 6 *
                                                 sizeof(std::uint32_t)));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(b.quadCount * 2);
  }
}

}  // namespace engine
