// The GL ES renderer's private parts, shared by its files: GL objects and per-frame scratch in
// GlRenderer::Impl, and the types they are made of. Only engine/render/backend includes this.
//   GlRenderer.cpp   set-up, meshes, fonts, and Render: the frame's five steps
//   GlScenePass.cpp  step 1 (sorting the draws into passes) and step 3 (the main pass)
//   GlGlow.cpp       step 2 (the glow chain) and step 4 (the composite), the glow buffers
//   GlQuads.cpp      glyph and shape quads: world text (in step 3) and step 5 (the UI)
//   GlReadback.cpp   reading the target's pixels back
#pragma once
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/backend/Frustum.h"
#include "engine/render/backend/GlRenderer.h"
#include "engine/render/backend/RenderList.h"

namespace engine {

namespace gles {

static_assert(sizeof(DynamicVertex) == 36, "DynamicVertex is uploaded as tightly packed floats");

enum Uniform : int {
  kViewProj, kCamPos, kColor, kEmission, kFog, kModel, kNormalMat, kLit, kLightDir, kLightColor,
  kAmbient, kPointPos, kPointColor, kPointCount, kShape, kTime, kMolten, kFogColor, kGlow,
  kGlowFromColor, kTex, kStep, kGlow0, kIntensity, kVignette, kAspect, kAtlas,
  kInvViewport, kUniformCount
};
inline constexpr const char* kUniformNames[kUniformCount] = {
    "uViewProj", "uCamPos", "uColor", "uEmission", "uFog", "uModel", "uNormalMat", "uLit",
    "uLightDir", "uLightColor", "uAmbient", "uPointPos", "uPointColor", "uPointCount", "uShape",
    "uTime", "uMolten", "uFogColor", "uGlow", "uGlowFromColor", "uTex", "uStep", "uGlow0",
    "uIntensity", "uVignette", "uAspect", "uAtlas", "uInvViewport"};

struct Program {
  GLuint id = 0;
  GLint u[kUniformCount] = {};
  mutable int lightMask = -1;  // point lights last uploaded (bit per light), -1 unknown
  // Material and shape last uploaded this frame, so runs of the same look skip the uniforms.
  mutable bool materialSet = false;
  mutable MaterialParams material;
  mutable int shape = -1;
};

// Mesh handles: slot + 1 in the low 20 bits, a generation in the high 12, so a destroyed
// handle never names the mesh that later takes its slot.
constexpr std::uint32_t kSlotBits = 20;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1u;

// A stretch of a big mesh's index list with its own bounding sphere: a level's long ground is
// mostly out of view, and its hidden stretches are left out of the draw.
struct MeshChunk {
  GLsizei firstIndex = 0, indexCount = 0;
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
};
constexpr std::size_t kChunkTriangles = 256;

// Opaque triangles after which a software rasteriser is handed the frame so far (see MainPass).
constexpr int kEarlyFlushTriangles = 1000;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizeiptr vboBytes = 0, iboBytes = 0;
  GLsizei vertexCount = 0, indexCount = 0;
  glm::vec3 boundsCenter{0.0f};  // model-space bounding sphere, for culling and lights
  float boundsRadius = 0.0f;
  std::vector<MeshChunk> chunks;  // empty for meshes small enough to draw whole
  bool indexed = false;
  bool alive = false;
  std::uint32_t generation = 1;
};

struct DrawItem {
  int order;
  float depth;  // squared distance to the camera
  std::uint32_t index;
  bool dynamic;
};

// Per mesh draw: where it is, for culling and lights.
struct MeshPlacement {
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
  float scale = 1.0f;  // largest axis scale of the model
  bool mirrored = false;
  int lightMask = 0;  // point lights that reach it
};

struct UiVertex {
  glm::vec2 pos, local, half, uv;
  std::uint8_t color[4];
  std::uint8_t color2[4];
  glm::vec4 params;  // shape, radius / text scale, softness, outline
  glm::vec4 clip;
};

struct TextVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  std::uint8_t color[4];
};

struct UiItem {
  int order;
  std::uint32_t seq;  // quads first, then texts, each in list order
};

struct Batch {
  std::uint32_t firstQuad;
  std::uint32_t quadCount;
  GLuint atlas;
  int program;  // UI: index into Impl::ui
};

// UI programs, one per shape family.
enum UiProgram : int {
  kUiBox, kUiCoin, kUiGear, kUiVibration, kUiMusic, kUiStar, kUiSpark, kUiHand, kUiText, kUiPrograms
};

struct FontEntry {
  const Font* font = nullptr;
  GLuint texture = 0;
};

// Glow buffers: the glowing things at a quarter of the screen's size, their horizontal blur at
// half that width, and the halo at an eighth of the screen's size each way. The halo is wide
// and soft, so an eighth loses nothing a player sees, and each blurred texel costs a fetch per
// tap.
enum GlowBuffer : int { kGlowRaw, kGlowWide, kGlowFinal, kGlowBuffers };

// Grows a GL buffer to hold `bytes` (doubling), then uploads. Orphaning keeps the driver from
// waiting on last frame's draws.
inline void Upload(GLenum target, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
  if (bytes <= 0) return;
  if (bytes > capacity) capacity = std::max<GLsizeiptr>(bytes, capacity * 2);
  glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
  glBufferSubData(target, 0, bytes, data);
}

}  // namespace gles

struct GlRenderer::Impl {
  using Program = gles::Program;
  using GpuMesh = gles::GpuMesh;
  using DrawItem = gles::DrawItem;
  using MeshPlacement = gles::MeshPlacement;
  using UiItem = gles::UiItem;
  using UiVertex = gles::UiVertex;
  using TextVertex = gles::TextVertex;
  using Batch = gles::Batch;
  using FontEntry = gles::FontEntry;

  bool initialized = false;
  // A software rasteriser (no GPU) starts on a frame's draws only when they are handed over;
  // see the early flush in MainPass.
  bool softwareRaster = false;
  int width = 1, height = 1;
  GLuint target = 0;
  RenderStats stats;

  Program mesh[2], meshGlow, dyn[2], dynGlow, blurWide, blurHalo, composite, vignette, glowOnly,
      worldText;
  Program ui[gles::kUiPrograms];

  std::vector<GpuMesh> meshes;
  std::vector<std::uint32_t> freeSlots;
  std::vector<float> staging;

  GLuint dynVao = 0, dynVbo = 0, dynIbo = 0;
  GLsizeiptr dynVboBytes = 0, dynIboBytes = 0;
  GLuint textVao = 0, textVbo = 0;
  GLsizeiptr textVboBytes = 0;
  GLuint uiVao = 0, uiVbo = 0;
  GLsizeiptr uiVboBytes = 0;
  GLuint quadIbo = 0;
  std::uint32_t quadIboQuads = 0;
  GLuint emptyVao = 0;

  GLuint glowTex[gles::kGlowBuffers] = {};
  GLuint glowFbo[gles::kGlowBuffers] = {};
  GLuint glowDepth = 0;
  int glowW = 0, glowH = 0;  // the glowing things (a quarter of the screen)
  int haloW = 0, haloH = 0;  // the halo (an eighth)

  GLuint resolveFbo = 0, resolveRb = 0;
  int resolveW = 0, resolveH = 0;

  std::vector<FontEntry> fonts;

  // The screen in tiles, and the tiles the glow's halo may reach: the composite is drawn only
  // over those and the ones the vignette darkens, because each pixel it covers costs a fetch
  // and a blend, and most of a frame has neither.
  static constexpr int kCoverTile = 32;  // pixels
  int tilesX = 0, tilesY = 0;
  std::vector<std::uint8_t> glowTiles;
  int glowTileCount = 0;                 // how many are marked
  glm::ivec4 haloPixels{0};              // x0, y0, x1, y1 (exclusive) the marked tiles span
  std::vector<glm::vec2> coverVerts;     // quads, 0..1 across the screen
  GLuint coverVao = 0, coverVbo = 0;
  GLsizeiptr coverVboBytes = 0;

  // Per-frame scratch, kept between frames so steady frames do not allocate.
  std::vector<DrawItem> opaque, emissive, blended, glowing;
  std::vector<MeshPlacement> placements;  // per list.meshes index
  Frustum frustum{};
  std::vector<UiItem> uiItems, textItems;
  std::vector<UiVertex> uiVerts;
  std::vector<TextVertex> textVerts;
  std::vector<Batch> uiBatches, textBatches;

  glm::mat4 viewProj{1.0f};
  PointLightDraw points[RenderList::kMaxPointLights];
  int pointCount = 0;
  const Program* current = nullptr;
  int cullState = -1;
  // Meshes wind their front faces counter-clockwise as seen through a right-handed view. A view
  // (or model) that mirrors space turns that round on screen, so the front face follows the sign.
  bool viewMirrored = false;
  int frontState = -1;  // 0 counter-clockwise, 1 clockwise, -1 unknown

  // --- meshes -------------------------------------------------------------------------------
  GpuMesh* Lookup(MeshId id);

  bool Fill(GpuMesh& m, const MeshData& d, const char* what);

  // --- glow and resolve targets -------------------------------------------------------------
  void FreeGlow();

  glm::ivec2 GlowSize(int buffer) const {
    return buffer == gles::kGlowRaw ? glm::ivec2(glowW, glowH) : buffer == gles::kGlowWide ? glm::ivec2(haloW, glowH)
                                                                              : glm::ivec2(haloW, haloH);
  }

  void BuildGlow();

  void FreeResolve();

  // --- drawing helpers ----------------------------------------------------------------------
  void Use(const Program& p);

  void SetFront(bool clockwise);

  void SetCull(bool doubleSided);

  void SetFrameUniforms(const Program& p, const RenderList& list);

  int LightMaskFor(const glm::vec3& centre, float radius) const;

  void SetLights(const Program& p, int mask);

  void SetMaterial(const Program& p, const MaterialParams& m, const Fog& fog);

  void SetBlend(const MaterialParams& m, bool alpha);

  void DrawElements(GLsizei firstIndex, GLsizei count);

  void DrawMesh(std::uint32_t index, const RenderList& list, const Program& p);

  void DrawDynamic(const DynamicDraw& d, const Program& p, const Fog& fog);

  const MaterialParams& MaterialOf(const DrawItem& it, const RenderList& list) const;

  void DrawScene(const DrawItem& it, const RenderList& list, bool glowPass);

  void EnsureQuadIndices(std::uint32_t quads);

  const FontEntry* FontFor(FontId id) const;

  void PushBatch(std::vector<Batch>& batches, std::uint32_t quadIndex, GLuint atlas, int program);

  void BuildUiQuad(const UIQuad& q);

  void BuildUiText(const RenderList& list, const UIText& t);

  void BuildWorldText(const RenderList& list, const WorldTextDraw& t);

  void DrawBatches(const std::vector<Batch>& batches, const Program* programs);

  void Fullscreen();

  // --- where the glow reaches ----------------------------------------------------------------
  bool CoverPoint(const glm::vec3& p, glm::vec4& rect) const;

  static glm::vec4 EmptyRect() { return {1e30f, 1e30f, -1e30f, -1e30f}; }

  bool GlowRect(const DrawItem& it, const RenderList& list, glm::vec4& rect) const;

  void SizeTileGrid();

  void MarkGlowTiles(const RenderList& list);

  void RenderGlow(const RenderList& list);

  void Composite(const RenderList& list, bool withGlow);

  // --- the frame's steps, in order (GlRenderer::Render) ---------------------------------------
  void BeginFrame(const RenderList& list);
  // 1. Culls and sorts the draws into the pass lists; uploads the per-frame geometry.
  void SortDraws(const RenderList& list);
  // 2. The glow chain; false when nothing glows on screen.
  bool GlowPass(const RenderList& list);
  // 3. Clear, opaque and emissive draws, blended draws, world text.
  void MainPass(const RenderList& list);
  void DrawWorldText(const RenderList& list);
  // 4. The glow added and the vignette applied: Composite above.
  // 5. The UI, in order, without depth.
  void UiPass(const RenderList& list);
  void EndFrame();
};

}  // namespace engine
