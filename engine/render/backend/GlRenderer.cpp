// The GL ES renderer's set-up (programs, buffers), its meshes and fonts, and the frame as its
// five steps (see GlRendererImpl.h for the files that hold each step).
#include "engine/render/backend/GlRenderer.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/backend/GlProgramBatch.h"
#include "engine/render/backend/GlRendererImpl.h"
#include "engine/render/backend/GlShaders.h"

namespace engine {

using namespace gles;

namespace {

// Owns the renderer's GL objects from Init to Shutdown, hands out ids for meshes and fonts, and
// runs the passes of a frame. Init starts the program builds and makes the buffers; FinishPrograms
// collects the builds, called by Init itself, by the caller or at the latest by Render. Mesh data
// goes through Fill, which checks and uploads it, and Lookup turns an id back into its mesh.
// Shutdown frees the objects and clears the initialized flag, after which Init can run again.
void FreeProgram(Program& p) {
  if (p.id) glDeleteProgram(p.id);
  p = Program{};
}

// Entry i builds ui[i], so the order must match the kUi numbers that UiProgramFor returns.
constexpr const char* kUiDefines[kUiPrograms] = {
    "#define SHAPE_BOX 1\n",       "#define SHAPE_COIN 1\n",  "#define SHAPE_GEAR 1\n",
    "#define SHAPE_VIBRATION 1\n", "#define SHAPE_MUSIC 1\n", "#define SHAPE_STAR 1\n",
    "#define SHAPE_SPARK 1\n",     "#define SHAPE_HAND 1\n",  "#define SHAPE_TEXT 1\n"};

}  // namespace

// The low bits of an id hold the slot plus one, the high bits the slot's generation. Low bits of
// zero therefore name no mesh, and an id kept after DestroyMesh fails because the generation has
// moved on. The pointer leads into the vector, so do not hold it across CreateMesh, which may move
// the meshes.
GpuMesh*GlRenderer::Impl::Lookup(MeshId id) {
  const std::uint32_t slot = (id & kSlotMask);
  if (slot == 0 || slot > meshes.size()) return nullptr;
  GpuMesh& m = meshes[slot - 1];
  if (!m.alive || m.generation != (id >> kSlotBits)) return nullptr;
  return &m;
}

// Checks all the data before it touches the mesh or GL, so a refused update leaves the old
// geometry as it was. `what` names the caller in the log.
bool GlRenderer::Impl::Fill(GpuMesh& m, const MeshData& d, const char* what) {
  const std::size_t n = d.positions.size();
  const auto bad = [&](const char* why) {
    Log::Error(std::string("GlRenderer: ") + what + ": " + why);
    return false;
  };
  if (n == 0) return bad("mesh has no positions");
  if (!d.normals.empty() && d.normals.size() != n) return bad("normals do not match positions");
  if (!d.uvs.empty() && d.uvs.size() != n) return bad("uvs do not match positions");
  if (!d.colors.empty() && d.colors.size() != n) return bad("colors do not match positions");
  // Without indices, each three positions in a row are a triangle, so the positions are counted
  // instead.
  if (d.indices.empty() ? n % 3 != 0 : d.indices.size() % 3 != 0)
    return bad("triangle list is not a multiple of 3");
  for (std::uint32_t i : d.indices)
    if (i >= n) return bad("index out of range");

  // Twelve floats a vertex: position 3, normal 3, uv 2, colour 4. The offsets must agree with the
  // attributes set in CreateMesh. Streams the mesh lacks are filled in with an upward normal, a
  // zero uv and white.
  staging.resize(n * 12);
  float* out = staging.data();
  for (std::size_t i = 0; i < n; ++i, out += 12) {
    const glm::vec3& p = d.positions[i];
    const glm::vec3 nn = d.normals.empty() ? glm::vec3(0, 1, 0) : d.normals[i];
    const glm::vec2 uv = d.uvs.empty() ? glm::vec2(0.0f) : d.uvs[i];
    const glm::vec4 c = d.colors.empty() ? glm::vec4(1.0f) : d.colors[i];
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    out[3] = nn.x, out[4] = nn.y, out[5] = nn.z;
    out[6] = uv.x, out[7] = uv.y;
    out[8] = c.r, out[9] = c.g, out[10] = c.b, out[11] = c.a;
  }
  // The element buffer bound further down is recorded in the bound vertex array, so this has to be
  // the mesh's own.
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  const auto vbytes = static_cast<GLsizeiptr>(staging.size() * sizeof(float));
  // Storage only grows; a smaller mesh overwrites the front of the buffer, and the counts set
  // below tell how much of it is current.
  if (vbytes > m.vboBytes) {
    glBufferData(GL_ARRAY_BUFFER, vbytes, staging.data(), GL_DYNAMIC_DRAW);
    m.vboBytes = vbytes;
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, staging.data());
  }
  glm::vec3 lo = d.positions[0], hi = d.positions[0];
  for (const glm::vec3& p : d.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  m.boundsCenter = 0.5f * (lo + hi);
  // Half the diagonal of the bounding box, which reaches every vertex but need not be the tightest
  // sphere: a box of 2 by 4 by 4 has the diagonal 6 and the radius 3.
  m.boundsRadius = 0.5f * glm::length(hi - lo);
  m.vertexCount = static_cast<GLsizei>(n);
  m.indexed = !d.indices.empty();
  m.indexCount = static_cast<GLsizei>(d.indices.size());
  m.chunks.clear();
  // Splits an indexed mesh only when it fills more than two chunks. Each chunk is a run of
  // consecutive indices with bounds of its own; the step is a multiple of 3, so no triangle is
  // cut. The last run takes the remainder: two and a half chunks of indices give two full runs and
  // a half one.
  if (m.indexed && d.indices.size() > 2 * kChunkTriangles * 3) {
    for (std::size_t first = 0; first < d.indices.size(); first += kChunkTriangles * 3) {
      const std::size_t count = std::min(kChunkTriangles * 3, d.indices.size() - first);
      glm::vec3 clo = d.positions[d.indices[first]], chi = clo;
      for (std::size_t i = first; i < first + count; ++i) {
        clo = glm::min(clo, d.positions[d.indices[i]]);
        chi = glm::max(chi, d.positions[d.indices[i]]);
      }
      m.chunks.push_back({static_cast<GLsizei>(first), static_cast<GLsizei>(count), 0.5f * (clo + chi),
                          0.5f * glm::length(chi - clo)});
    }
  }
  if (m.indexed) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    const auto ibytes = static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t));
    if (ibytes > m.iboBytes) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, ibytes, d.indices.data(), GL_DYNAMIC_DRAW);
      m.iboBytes = ibytes;
    } else {
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, d.indices.data());
    }
  }
  glBindVertexArray(0);
  return true;
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::IsInitialized() const { return impl_->initialized; }
int GlRenderer::Width() const { return impl_->width; }
int GlRenderer::Height() const { return impl_->height; }
const RenderStats& GlRenderer::LastStats() const { return impl_->stats; }
void GlRenderer::SetTargetFramebuffer(unsigned fbo) { impl_->target = fbo; }

// Does nothing when already initialized. With waitForPrograms false, true means only that the
// set-up was made: the programs may still be building, and a failure shows up in FinishPrograms or
// the first Render.
bool GlRenderer::Init(bool waitForPrograms) {
  Impl& r = *impl_;
  if (r.initialized) return true;
  // Without a current context GL returns null here, so this is tested before any object is made.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    Log::Error("GlRenderer: no current OpenGL ES context");
    return false;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string rendererName = renderer ? renderer : "";
  // Software rasterizers are told by name; a missing renderer string counts as none of them.
  r.softwareRaster = rendererName.find("llvmpipe") != std::string::npos ||
                     rendererName.find("softpipe") != std::string::npos ||
                     rendererName.find("SwiftShader") != std::string::npos;
  using namespace shaders;
  auto programs = std::make_unique<ProgramBatch>();
  ProgramBatch& batch = *programs;
  // Variants are built from the same sources and differ in their defines, so an edit to one source
  // reaches each program that lists it.
  batch.Add(r.mesh[0], "mesh", "", {kSceneCommon, kMeshVertex}, {kSceneFragment});
  batch.Add(r.mesh[1], "mesh molten", "#define MOLTEN 1\n", {kSceneCommon, kMeshVertex},
            {kSceneFragment});
  batch.Add(r.meshGlow, "mesh glow", "#define GLOW 1\n", {kSceneCommon, kMeshVertex},
            {kSceneFragment});
  batch.Add(r.dyn[0], "dynamic", "#define DYNAMIC 1\n", {kSceneCommon, kDynamicVertex},
            {kSceneFragment});
  batch.Add(r.dyn[1], "dynamic molten", "#define DYNAMIC 1\n#define MOLTEN 1\n",
            {kSceneCommon, kDynamicVertex}, {kSceneFragment});
  batch.Add(r.dynGlow, "dynamic glow", "#define DYNAMIC 1\n#define GLOW 1\n",
            {kSceneCommon, kDynamicVertex}, {kSceneFragment});
  batch.Add(r.blurWide, "blur", "", {kFullscreenVertex}, {kBlurFragment});
  batch.Add(r.blurHalo, "blur with core", "#define CORE 1\n", {kFullscreenVertex}, {kBlurFragment});
  batch.Add(r.composite, "composite", "", {kCoverVertex}, {kCompositeFragment});
  batch.Add(r.vignette, "vignette", "#define NO_GLOW 1\n", {kCoverVertex}, {kCompositeFragment});
  batch.Add(r.glowOnly, "glow only", "#define NO_VIGNETTE 1\n", {kCoverVertex}, {kCompositeFragment});
  batch.Add(r.worldText, "world text", "", {kWorldTextVertex}, {kWorldTextFragment});
  for (int i = 0; i < kUiPrograms; ++i)
    batch.Add(r.ui[i], "ui", kUiDefines[i], {kUiVertex}, {kUiFragment});
  batch.Link();
  // Stored before the wait, because FinishPrograms works on this member; without a wait the batch
  // has to outlive Init.
  programs_ = std::move(programs);
  if (waitForPrograms && !FinishPrograms()) return false;  // nothing else is made

  // Per-frame geometry: position, uv, colour.
  glGenVertexArrays(1, &r.dynVao);
  glGenBuffers(1, &r.dynVbo);
  glGenBuffers(1, &r.dynIbo);
  glBindVertexArray(r.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.dynVbo);
  // Recorded in the vertex array, unlike the array buffer binding, so binding dynVao later brings
  // its index buffer along.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.dynIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                        reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                        reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                        reinterpret_cast<void*>(offsetof(DynamicVertex, color)));

  // One index buffer serves the text, UI and cover arrays. It is attached to them while still
  // empty and gets its storage from EnsureQuadIndices at the end.
  glGenBuffers(1, &r.quadIbo);
  glGenVertexArrays(1, &r.textVao);
  glGenBuffers(1, &r.textVbo);
  glBindVertexArray(r.textVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.textVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.quadIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                        reinterpret_cast<void*>(offsetof(TextVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                        reinterpret_cast<void*>(offsetof(TextVertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps the bytes back to 0 to 1, undoing the scaling in PackColor.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TextVertex),
                        reinterpret_cast<void*>(offsetof(TextVertex, color)));

  glGenVertexArrays(1, &r.uiVao);
  glGenBuffers(1, &r.uiVbo);
  glBindVertexArray(r.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.quadIbo);
  const auto attrib = [](GLuint loc, GLint n, GLenum type, GLboolean norm, std::size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, type, norm, sizeof(UiVertex), reinterpret_cast<void*>(offset));
  };
  attrib(0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, pos));
  attrib(1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local));
  attrib(2, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, half));
  attrib(3, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv));
  attrib(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color));
  attrib(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color2));
  attrib(6, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, params));
  attrib(7, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, clip));
  glGenVertexArrays(1, &r.coverVao);
  glGenBuffers(1, &r.coverVbo);
  glBindVertexArray(r.coverVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.coverVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.quadIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
  glBindVertexArray(0);
  glGenVertexArrays(1, &r.emptyVao);
  r.EnsureQuadIndices(1024);

  // Warm scratch space for a typical frame up front.
  r.opaque.reserve(256);
  r.emissive.reserve(64);
  r.blended.reserve(256);
  r.glowing.reserve(128);
  r.uiItems.reserve(256);
  r.textItems.reserve(64);
  r.uiVerts.reserve(4096);
  r.textVerts.reserve(1024);
  r.uiBatches.reserve(32);
  r.coverVerts.reserve(4 * 64);
  r.textBatches.reserve(32);

  r.initialized = true;
  // A Resize before Init only stores the size, so the glow's buffers are first built here.
  r.BuildGlow();
  return true;
}

// Settles the pending batch once; with none pending it just tells whether the renderer is
// initialized. A failure shuts the whole renderer down, so Render then returns without drawing
// until another Init succeeds.
bool GlRenderer::FinishPrograms() {
  if (!programs_) return impl_->initialized;
  const bool ok = programs_->Finish();
  programs_.reset();
  if (!ok) Shutdown();
  return ok;
}

// Also runs when the programs failed during Init, before the buffers exist; GL ignores the name 0
// in the delete calls.
void GlRenderer::Shutdown() {
  Impl& r = *impl_;
  if (programs_) {
    // Frees the shaders alone. The program ids have been in the Program fields since Link, and
    // FreeProgram deletes them below.
    programs_->Drop();
    programs_.reset();
  }
  Program* programs[] = {&r.mesh[0], &r.mesh[1], &r.meshGlow, &r.dyn[0], &r.dyn[1], &r.dynGlow,
                         &r.blurWide, &r.blurHalo, &r.composite, &r.vignette, &r.glowOnly, &r.worldText};
  for (Program* p : programs) FreeProgram(*p);
  for (Program& p : r.ui) FreeProgram(p);
  for (GpuMesh& m : r.meshes) {
    // A dead slot owns no GL objects, as DestroyMesh or a failed CreateMesh has deleted them
    // already.
    if (!m.alive) continue;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  r.meshes.clear();
  r.freeSlots.clear();
  for (FontEntry& f : r.fonts)
    if (f.texture) glDeleteTextures(1, &f.texture);
  r.fonts.clear();
  GLuint vaos[] = {r.dynVao, r.textVao, r.uiVao, r.emptyVao, r.coverVao};
  GLuint bufs[] = {r.dynVbo, r.dynIbo, r.textVbo, r.uiVbo, r.quadIbo, r.coverVbo};
  glDeleteVertexArrays(5, vaos);
  glDeleteBuffers(6, bufs);
  r.dynVao = r.textVao = r.uiVao = r.emptyVao = r.coverVao = 0;
  r.dynVbo = r.dynIbo = r.textVbo = r.uiVbo = r.quadIbo = r.coverVbo = 0;
  r.dynVboBytes = r.dynIboBytes = r.textVboBytes = r.uiVboBytes = r.coverVboBytes = 0;
  // Must be cleared along with the buffer, or EnsureQuadIndices would take the new, empty one of a
  // later Init for large enough.
  r.quadIboQuads = 0;
  r.FreeGlow();
  r.FreeResolve();
  r.current = nullptr;
  r.initialized = false;
}

void GlRenderer::Resize(int width, int height) {
  Impl& r = *impl_;
  // At least one pixel each way, which also keeps DrawBatches from dividing by zero.
  width = std::max(1, width);
  height = std::max(1, height);
  // The same size is skipped only when the glow texture exists; otherwise the call goes on and
  // builds it.
  if (width == r.width && height == r.height && r.glowTex[kGlowRaw]) return;
  r.width = width;
  r.height = height;
  if (r.initialized) r.BuildGlow();
}

MeshId GlRenderer::CreateMesh(const MeshData& data) {
  Impl& r = *impl_;
  if (!r.initialized) {
    Log::Error("GlRenderer: CreateMesh before Init");
    return kNoMesh;
  }
  std::uint32_t slot;
  if (!r.freeSlots.empty()) {
    slot = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    // Ids carry the slot plus one in the bits of kSlotMask, and this limit keeps that number
    // within them.
    if (r.meshes.size() >= kSlotMask - 1) {
      Log::Error("GlRenderer: too many meshes");
      return kNoMesh;
    }
    slot = static_cast<std::uint32_t>(r.meshes.size());
    r.meshes.emplace_back();
  }
  GpuMesh& m = r.meshes[slot];
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  const GLsizei stride = 12 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
  glBindVertexArray(0);
  // The buffers are new even in a reused slot; sizes of zero make Fill allocate storage instead of
  // writing into a buffer that has none.
  m.vboBytes = m.iboBytes = 0;
  if (!r.Fill(m, data, "CreateMesh")) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m.vao = m.vbo = m.ibo = 0;
    // The slot stays in the vector, so the ids of other meshes keep their places, and the next
    // CreateMesh takes it up again.
    r.freeSlots.push_back(slot);
    return kNoMesh;
  }
  m.alive = true;
  // Slot 4 in generation 2 gives 5 in the low bits and 2 above them; Lookup takes the one off
  // again.
  return (m.generation << kSlotBits) | (slot + 1);
}

bool GlRenderer::UpdateMesh(MeshId id, const MeshData& data) {
  GpuMesh* m = impl_->Lookup(id);
  if (!m) {
    Log::Error("GlRenderer: UpdateMesh of an unknown mesh");
    return false;
  }
  return impl_->Fill(*m, data, "UpdateMesh");
}

void GlRenderer::DestroyMesh(MeshId id) {
  Impl& r = *impl_;
  GpuMesh* m = r.Lookup(id);
  if (!m) return;
  glDeleteVertexArrays(1, &m->vao);
  glDeleteBuffers(1, &m->vbo);
  glDeleteBuffers(1, &m->ibo);
  // The generation has to fit into the bits above the slot. Past the largest value it goes back to
  // 1 and skips 0: with 12 bits, 4095 would be followed by 1.
  const std::uint32_t generation = m->generation + 1 > (0xFFFFFFFFu >> kSlotBits) ? 1 : m->generation + 1;
  *m = GpuMesh{};
  // Put back after the reset above, so that old ids do not match the next mesh in this slot.
  m->generation = generation;
  r.freeSlots.push_back((id & kSlotMask) - 1);
}

bool GlRenderer::IsMesh(MeshId id) const { return impl_->Lookup(id) != nullptr; }

// Keeps a pointer to the font, which must live as long as the entry is used. If the atlas cannot
// be uploaded, an error is logged and the entry is added without a texture, so an id is still the
// font's place in the list.
FontId GlRenderer::AddFont(const Font& font) {
  Impl& r = *impl_;
  FontEntry e;
  e.font = &font;
  if (r.initialized && font.IsLoaded()) {
    const std::vector<std::uint8_t>& px = font.AtlasPixels();
    glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    // Atlas rows are one byte a pixel and packed; at the default alignment of 4, a width such as
    // 510 would be read as rows of 512.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.AtlasWidth(), font.AtlasHeight(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
  } else {
    Log::Error("GlRenderer: AddFont needs Init and a loaded font");
  }
  r.fonts.push_back(e);
  return static_cast<FontId>(r.fonts.size() - 1);
}

// Gives null for an unknown id, where FontFor would fall back to the first font.
const Font* GlRenderer::GetFont(FontId id) const {
  return id < impl_->fonts.size() ? impl_->fonts[id].font : nullptr;
}

void GlRenderer::Render(const RenderList& list) {
  Impl& r = *impl_;
  // Reset ahead of the early returns, so a frame that is not drawn reports no stale counts.
  r.stats = RenderStats{};
  if (programs_ && !FinishPrograms()) return;  // never drawn with programs not known to work
  if (!r.initialized) return;
  r.BeginFrame(list);
  r.SortDraws(list);
  const bool glowOn = r.GlowPass(list);
  r.MainPass(list);
  // Left out when there is neither glow nor vignette to add. The UI is drawn after it and so is
  // not touched by either.
  if (glowOn || list.glow.vignette > 0.0f) r.Composite(list, glowOn);
  r.UiPass(list);
  r.EndFrame();
}

}  // namespace engine
