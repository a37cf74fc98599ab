// OpenGL ES 3.0 implementation of the draw list: opaque, emissive and blended 3D passes, world
// text, a quarter-resolution glow chain and the procedural UI layer.
#include "engine/render/backend/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/backend/Frustum.h"
#include "engine/render/backend/GlShaders.h"

namespace engine {

namespace {

// Turns a RenderList into OpenGL ES draw calls. Meshes and fonts are uploaded ahead of time and
// named by handles or ids. A Render call then sorts the list's draws into passes, uploads the
// per-frame geometry and draws the glow buffers, scene, world text, composite and UI in that
// order. The GL objects, scratch vectors and records of current GL state live in Impl and are
// shared by the passes. Init needs a current context and has to succeed before meshes can be
// created or frames drawn; Shutdown releases the GL objects.
static_assert(sizeof(DynamicVertex) == 36, "DynamicVertex is uploaded as tightly packed floats");

// The enumerators index both kUniformNames and Program::u, so the enum and the name table must
// keep the same order. BuildProgram looks up the whole list in each program. A name that a program
// lacks gives location -1, which the glUniform calls ignore, so shared helpers can set uniforms
// without asking which program has them.
enum Uniform : int {
  kViewProj, kCamPos, kColor, kEmission, kFog, kModel, kNormalMat, kLit, kLightDir, kLightColor,
  kAmbient, kPointPos, kPointColor, kPointCount, kShape, kTime, kMolten, kFogColor, kGlow,
  kGlowFromColor, kTex, kStep, kGlow0, kIntensity, kVignette, kAspect, kAtlas,
  kInvViewport, kUniformCount
};
constexpr const char* kUniformNames[kUniformCount] = {
    "uViewProj", "uCamPos", "uColor", "uEmission", "uFog", "uModel", "uNormalMat", "uLit",
    "uLightDir", "uLightColor", "uAmbient", "uPointPos", "uPointColor", "uPointCount", "uShape",
    "uTime", "uMolten", "uFogColor", "uGlow", "uGlowFromColor", "uTex", "uStep", "uGlow0",
    "uIntensity", "uVignette", "uAspect", "uAtlas", "uInvViewport"};

// A linked program, its uniform locations and a record of what was last uploaded to it. GL keeps
// uniform values per program, so the record lives here and not in Impl. It is mutable because the
// drawing helpers take programs by const reference; SetFrameUniforms resets it for the scene
// programs on every frame.
struct Program {
  GLuint id = 0;
  GLint u[kUniformCount] = {};
  mutable int lightMask = -1;  // point lights last uploaded (bit per light), -1 unknown
  // Material and shape last uploaded this frame, so runs of the same look skip the uniforms.
  mutable bool materialSet = false;
  mutable MaterialParams material;
  mutable int shape = -1;
};

// Returns the shader object, or 0 after logging the driver's message. `name` serves the log alone.
GLuint CompileStage(GLenum stage, const std::string& source, const char* name) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("GlRenderer: shader '") + name + "' does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Each stage's source is the shared header, then the defines, then the parts in order, so a define
// is already in force when the parts test it. That lets one shader text serve several programs,
// such as "mesh" and "mesh molten". On failure p.id is 0 and the result is false.
bool BuildProgram(Program& p, const char* name, const char* defines,
                  std::initializer_list<const char*> vs, std::initializer_list<const char*> fs) {
  std::string vsrc = std::string(shaders::kHeader) + defines;
  for (const char* part : vs) vsrc += part;
  std::string fsrc = std::string(shaders::kHeader) + defines;
  for (const char* part : fs) fsrc += part;
  GLuint v = CompileStage(GL_VERTEX_SHADER, vsrc, name);
  GLuint f = CompileStage(GL_FRAGMENT_SHADER, fsrc, name);
  // Both stages are compiled before either result is tested, so one run logs the errors of both.
  // Whichever stage did compile is deleted here.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // Deleting an attached shader just marks it: GL keeps it until the program goes, so the stage
  // handles need not be stored.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    Log::Error(std::string("GlRenderer: program '") + name + "' does not link: " + log);
    glDeleteProgram(p.id);
    p.id = 0;
    return false;
  }
  for (int i = 0; i < kUniformCount; ++i) p.u[i] = glGetUniformLocation(p.id, kUniformNames[i]);
  return true;
}

// Resetting the whole struct also drops the record of uploaded uniforms, so a program built later
// in the same slot does not inherit it.
void FreeProgram(Program& p) {
  if (p.id) glDeleteProgram(p.id);
  p = Program{};
}

// Mesh handles: slot + 1 in the low 20 bits, a generation in the high 12, so a destroyed
// handle never names the mesh that later takes its slot.
constexpr std::uint32_t kSlotBits = 20;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1u;

// A stretch of a big mesh's index list with its own bounding sphere: a level's long ground is
// mostly out of view, and its hidden stretches are left out of the draw.
struct MeshChunk {
  // Counted in indices, not bytes; DrawElements turns the first index into a byte offset.
  GLsizei firstIndex = 0, indexCount = 0;
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
};
// Fill splits an indexed mesh once it has more than twice this many triangles. Smaller chunks
// would follow the view more closely but cost more sphere tests and more draw calls.
constexpr std::size_t kChunkTriangles = 256;

// Opaque triangles after which a software rasteriser is handed the frame so far (see Render).
constexpr int kEarlyFlushTriangles = 1000;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  // What the buffers can hold, not what the present mesh uses. Fill compares new data with these
  // to decide between writing in place and allocating again.
  GLsizeiptr vboBytes = 0, iboBytes = 0;
  GLsizei vertexCount = 0, indexCount = 0;
  glm::vec3 boundsCenter{0.0f};  // model-space bounding sphere, for culling and lights
  float boundsRadius = 0.0f;
  std::vector<MeshChunk> chunks;  // empty for meshes small enough to draw whole
  bool indexed = false;
  bool alive = false;
  std::uint32_t generation = 1;
};

// A sortable reference to one draw. `index` points into list.dynamics or list.meshes depending on
// `dynamic`, so an item is meaningful for the list it was built from and within one Render call.
struct DrawItem {
  int order;
  float depth;  // squared distance to the camera
  std::uint32_t index;
  bool dynamic;
};

// Per mesh draw: where it is, for culling and lights.
struct MeshPlacement {
  // World space: the mesh's model-space bounding sphere taken through the draw's matrix. Entries
  // for culled draws and unknown meshes may hold old values, but no pass list refers to them.
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
  float scale = 1.0f;  // largest axis scale of the model
  bool mirrored = false;
  int lightMask = 0;  // point lights that reach it
};

// One corner of a UI quad. `local` is the corner's offset from the centre before rotation and
// `half` is the shape's half size without the added margin, both in pixels. Shapes leave `uv` at
// zero, while text leaves `local` and `half` at zero.
struct UiVertex {
  glm::vec2 pos, local, half, uv;
  std::uint8_t color[4];
  std::uint8_t color2[4];
  glm::vec4 params;  // shape, radius / text scale, softness, outline
  glm::vec4 clip;
};

// Positions are already in world space: BuildWorldText applies the model matrix on the CPU, so
// texts with different matrices can share a batch.
struct TextVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  std::uint8_t color[4];
};

struct UiItem {
  int order;
  std::uint32_t seq;  // quads first, then texts, each in list order
};

// A run of consecutive quads drawn with one call. Quad n owns vertices 4n to 4n + 3 and six
// entries of the shared quad index buffer.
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
// Indexed by UiProgram, so the two must be extended together and in the same order.
constexpr const char* kUiDefines[kUiPrograms] = {
    "#define SHAPE_BOX 1\n",       "#define SHAPE_COIN 1\n",  "#define SHAPE_GEAR 1\n",
    "#define SHAPE_VIBRATION 1\n", "#define SHAPE_MUSIC 1\n", "#define SHAPE_STAR 1\n",
    "#define SHAPE_SPARK 1\n",     "#define SHAPE_HAND 1\n",  "#define SHAPE_TEXT 1\n"};

// There is no default case, which lets compilers warn about an unhandled shape. The return after
// the switch covers values outside the enum.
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

// The font is borrowed and has to outlive its use here, while the atlas texture belongs to the
// renderer and goes in Shutdown.
struct FontEntry {
  const Font* font = nullptr;
  GLuint texture = 0;
};

// Glow buffers: the glowing things at a quarter of the screen's size, their horizontal blur at
// half that width, and the halo at an eighth of the screen's size each way. The halo is wide
// and soft, so an eighth loses nothing a player sees, and each blurred texel costs a fetch per
// tap.
enum GlowBuffer : int { kGlowRaw, kGlowWide, kGlowFinal, kGlowBuffers };

// Clamps before scaling, because a value outside 0..1 would not fit a byte. Adding 0.5 makes the
// cast round to nearest: 0.5 becomes 127.5 + 0.5 = 128.
void PackColor(const glm::vec4& c, std::uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) {
    const float v = std::clamp(c[i], 0.0f, 1.0f);
    out[i] = static_cast<std::uint8_t>(v * 255.0f + 0.5f);
  }
}

// Grows a GL buffer to hold `bytes` (doubling), then uploads. Orphaning keeps the driver from
// waiting on last frame's draws.
void Upload(GLenum target, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
  if (bytes <= 0) return;
  // Doubling keeps slowly growing frames from raising the size again and again. With a capacity of
  // 1000 bytes, a need of 1200 gives 2000, and a need of 5000 gives 5000.
  if (bytes > capacity) capacity = std::max<GLsizeiptr>(bytes, capacity * 2);
  // Passing null asks for fresh storage under the same buffer name, so vertex arrays that refer to
  // the buffer stay valid. The whole capacity is requested, not just `bytes`.
  glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
  glBufferSubData(target, 0, bytes, data);
}

}  // namespace

// Holds the renderer's state and the steps that Render strings together. Several fields record GL
// state to skip repeated calls, so code that changes that state directly has to update or reset
// the matching field.
struct GlRenderer::Impl {
  bool initialized = false;
  // A software rasteriser (no GPU) starts on a frame's draws only when they are handed over;
  // see the early flush in Render.
  bool softwareRaster = false;
  // Kept at 1 or more by Resize, because the composite and the UI divide by them.
  int width = 1, height = 1;
  GLuint target = 0;
  RenderStats stats;

  Program mesh[2], meshGlow, dyn[2], dynGlow, blur, composite, vignette, worldText;
  Program ui[kUiPrograms];

  std::vector<GpuMesh> meshes;
  std::vector<std::uint32_t> freeSlots;
  // Interleaved vertices for Fill, 12 floats each. It is a member so that repeated mesh uploads
  // reuse its memory.
  std::vector<float> staging;

  GLuint dynVao = 0, dynVbo = 0, dynIbo = 0;
  GLsizeiptr dynVboBytes = 0, dynIboBytes = 0;
  GLuint textVao = 0, textVbo = 0;
  GLsizeiptr textVboBytes = 0;
  GLuint uiVao = 0, uiVbo = 0;
  GLsizeiptr uiVboBytes = 0;
  // One index pattern shared by world text, UI and the composite's tiles. Their vertex arrays
  // refer to it by name, so EnsureQuadIndices can enlarge it without touching them.
  GLuint quadIbo = 0;
  std::uint32_t quadIboQuads = 0;
  // Has no attributes: Fullscreen draws three vertices with it and leaves their positions to the
  // vertex shader. It exists because that pass must not depend on another vertex array's bindings.
  GLuint emptyVao = 0;

  GLuint glowTex[kGlowBuffers] = {};
  GLuint glowFbo[kGlowBuffers] = {};
  GLuint glowDepth = 0;
  int glowW = 0, glowH = 0;  // the glowing things (a quarter of the screen)
  int haloW = 0, haloH = 0;  // the halo (an eighth)

  // Created by ReadPixels when it meets a multisampled target, and kept until the size changes or
  // Shutdown.
  GLuint resolveFbo = 0, resolveRb = 0;
  int resolveW = 0, resolveH = 0;

  std::vector<FontEntry> fonts;

  // The screen in tiles, and the tiles the glow's halo may reach: the composite is drawn only
  // over those and the ones the vignette darkens, because each pixel it covers costs a fetch
  // and a blend, and most of a frame has neither.
  static constexpr int kCoverTile = 64;  // pixels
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

  // The frame's camera and lights, copied here by Render before a pass runs. Culling, glow
  // coverage and light selection read these copies.
  glm::mat4 viewProj{1.0f};
  PointLightDraw points[RenderList::kMaxPointLights];
  int pointCount = 0;
  // The program Use bound last, compared by address. Null means unknown and forces the next Use to
  // bind.
  const Program* current = nullptr;
  // 1 when culling is on, 0 when it is off, -1 when unknown.
  int cullState = -1;
  // Meshes wind their front faces counter-clockwise as seen through a right-handed view. A view
  // (or model) that mirrors space turns that round on screen, so the front face follows the sign.
  bool viewMirrored = false;
  int frontState = -1;  // 0 counter-clockwise, 1 clockwise, -1 unknown

  // --- meshes -------------------------------------------------------------------------------
  GpuMesh* Lookup(MeshId id) {
    const std::uint32_t slot = (id & kSlotMask);
    // Slots in handles start at 1, so a handle whose low bits are zero finds nothing, and the test
    // also stops slots past the end of the array.
    if (slot == 0 || slot > meshes.size()) return nullptr;
    GpuMesh& m = meshes[slot - 1];
    // A destroyed mesh fails one of these tests: its slot is not alive, or it was reused under a
    // newer generation. Callers get null and skip the draw or report the handle.
    if (!m.alive || m.generation != (id >> kSlotBits)) return nullptr;
    return &m;
  }

  // Checks the data, then uploads it and works out the bounds and chunks. The checks come before
  // the first change to `m`, so a rejected UpdateMesh leaves the old mesh drawable. The caller
  // must already have created m's vertex array and buffers.
  bool Fill(GpuMesh& m, const MeshData& d, const char* what) {
    const std::size_t n = d.positions.size();
    const auto bad = [&](const char* why) {
      Log::Error(std::string("GlRenderer: ") + what + ": " + why);
      return false;
    };
    if (n == 0) return bad("mesh has no positions");
    if (!d.normals.empty() && d.normals.size() != n) return bad("normals do not match positions");
    if (!d.uvs.empty() && d.uvs.size() != n) return bad("uvs do not match positions");
    if (!d.colors.empty() && d.colors.size() != n) return bad("colors do not match positions");
    // Without indices the positions themselves form the triangle list, so their count is tested
    // instead: 7 loose positions are rejected, while 7 positions with 12 indices pass.
    if (d.indices.empty() ? n % 3 != 0 : d.indices.size() % 3 != 0)
      return bad("triangle list is not a multiple of 3");
    // Checked here once, since draws use the indices unchecked and the chunk bounds below use them
    // to read positions.
    for (std::uint32_t i : d.indices)
      if (i >= n) return bad("index out of range");

    // Position, normal, uv and colour take 3 + 3 + 2 + 4 = 12 floats, matching the stride and
    // offsets set in CreateMesh. Absent attributes get an upward normal, zero uv and opaque white,
    // so one layout fits every mesh.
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
    // Bound before the buffers because the element buffer binding is part of the vertex array;
    // with another one bound, the index upload below would change that one's binding.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    const auto vbytes = static_cast<GLsizeiptr>(staging.size() * sizeof(float));
    // Storage grows when needed and does not shrink, so a mesh updated with varying sizes settles
    // on its largest. A smaller update leaves old bytes past its end, which the new counts never
    // reach.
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
    // The sphere around the bounding box: it holds all vertices but need not be the tightest. A
    // box 2 units on each side gives a radius of half its diagonal, about 1.73.
    m.boundsCenter = 0.5f * (lo + hi);
    m.boundsRadius = 0.5f * glm::length(hi - lo);
    m.vertexCount = static_cast<GLsizei>(n);
    m.indexed = !d.indices.empty();
    m.indexCount = static_cast<GLsizei>(d.indices.size());
    m.chunks.clear();
    // The limit is 2 * 256 * 3 = 1536 indices. A mesh of 2000 triangles has 6000 indices and
    // becomes seven chunks of 768 and a last one of 624. Clearing the chunks first matters when an
    // update makes a mesh small or unindexed.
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

  // --- glow and resolve targets -------------------------------------------------------------
  void FreeGlow() {
    // Names of 0 are ignored by these delete calls, so this also works before the first BuildGlow
    // and after an earlier FreeGlow.
    glDeleteFramebuffers(kGlowBuffers, glowFbo);
    glDeleteTextures(kGlowBuffers, glowTex);
    for (int k = 0; k < kGlowBuffers; ++k) glowFbo[k] = glowTex[k] = 0;
    if (glowDepth) glDeleteRenderbuffers(1, &glowDepth);
    glowDepth = 0;
  }

  // The wide buffer mixes the two grids, halo width by glow height, because the horizontal blur
  // halves the width and the vertical one then halves the height.
  glm::ivec2 GlowSize(int buffer) const {
    return buffer == kGlowRaw ? glm::ivec2(glowW, glowH) : buffer == kGlowWide ? glm::ivec2(haloW, glowH)
                                                                              : glm::ivec2(haloW, haloH);
  }

  void BuildGlow() {
    FreeGlow();
    // Rounding up keeps the last few pixels covered on sizes that do not divide evenly. For 1366 x
    // 768 the glow is 342 x 192 and the halo 171 x 96.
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
      // Depth is needed where the glowing things themselves are drawn, for the occlusion option;
      // the two blur targets hold colour alone.
      if (k == kGlowRaw) {
        glGenRenderbuffers(1, &glowDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, glowDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, glowW, glowH);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, glowDepth);
      }
      // New texture storage has undefined contents. The blur passes later write just a scissored
      // part, so the rest must start out black.
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Building left the last glow framebuffer bound; later drawing expects the caller's target.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
  }

  void FreeResolve() {
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (resolveRb) glDeleteRenderbuffers(1, &resolveRb);
    resolveFbo = resolveRb = 0;
    resolveW = resolveH = 0;
  }

  // --- drawing helpers ----------------------------------------------------------------------
  void Use(const Program& p) {
    // Comparing with the recorded program avoids a bind per draw when sorted neighbours share one.
    if (current != &p) {
      glUseProgram(p.id);
      current = &p;
    }
  }

  void SetFront(bool clockwise) {
    const int want = clockwise ? 1 : 0;
    if (frontState == want) return;
    frontState = want;
    glFrontFace(clockwise ? GL_CW : GL_CCW);
  }

  void SetCull(bool doubleSided) {
    const int want = doubleSided ? 0 : 1;
    // The state is recorded along with the GL call, so a direct glDisable(GL_CULL_FACE) elsewhere
    // must set cullState to 0 as well.
    if (cullState == want) return;
    cullState = want;
    if (want) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
  }

  // Uploads what stays fixed for the frame and resets the program's records. It has to run before
  // the frame's first draw with the program: SetMaterial compares materials alone, so fog changed
  // since the last frame would otherwise go unnoticed.
  void SetFrameUniforms(const Program& p, const RenderList& list) {
    Use(p);
    glUniformMatrix4fv(p.u[kViewProj], 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(p.u[kCamPos], 1, glm::value_ptr(list.camera.position));
    glm::vec3 dir = list.light.direction;
    // Normalising a zero vector would give NaN, so a missing direction falls back to straight
    // down.
    dir = glm::dot(dir, dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0, -1, 0);
    glUniform3fv(p.u[kLightDir], 1, glm::value_ptr(dir));
    glUniform3fv(p.u[kLightColor], 1, glm::value_ptr(list.light.color));
    glUniform3fv(p.u[kAmbient], 1, glm::value_ptr(list.light.ambient));
    glUniform3fv(p.u[kFogColor], 1, glm::value_ptr(list.fog.color));
    glUniform1f(p.u[kTime], list.time);
    // Zero lights is recorded as mask 0, which agrees with the uniform. Per-frame geometry never
    // calls SetLights, so its programs keep this count.
    glUniform1i(p.u[kPointCount], 0);
    p.lightMask = 0;
    p.materialSet = false;
    p.shape = -1;
  }

  // The point lights that reach a sphere: the lighting loop runs per vertex, and most stones
  // are touched by one light or none.
  int LightMaskFor(const glm::vec3& centre, float radius) const {
    int mask = 0;
    for (int i = 0; i < pointCount; ++i) {
      // Two spheres meet when their centres are no farther apart than the sum of their radii. A
      // stone of radius 2 and a light of range 5 touch at distance 6, as 36 <= 49. Squares avoid
      // the root. Light i sets bit i, so kMaxPointLights has to fit in an int's bits.
      const float reach = radius + points[i].range;
      const glm::vec3 d = points[i].position - centre;
      if (glm::dot(d, d) <= reach * reach) mask |= 1 << i;
    }
    return mask;
  }

  void SetLights(const Program& p, int mask) {
    if (mask == p.lightMask) return;
    p.lightMask = mask;
    // Chosen lights are packed to the front so the shader can loop over `count` entries. Mask
    // 0b101 puts light 0 in slot 0 and light 2 in slot 1, with a count of 2.
    int count = 0;
    float pos[RenderList::kMaxPointLights * 4];
    float col[RenderList::kMaxPointLights * 3];
    for (int i = 0; i < pointCount; ++i) {
      if (!(mask & (1 << i))) continue;
      const PointLightDraw& l = points[i];
      // The shader receives 1 / range squared in the fourth component: range 4 gives 0.0625. The
      // lower bound keeps a zero range from dividing by zero.
      const float range = std::max(l.range, 1e-3f);
      pos[count * 4 + 0] = l.position.x;
      pos[count * 4 + 1] = l.position.y;
      pos[count * 4 + 2] = l.position.z;
      pos[count * 4 + 3] = 1.0f / (range * range);
      col[count * 3 + 0] = l.color.r;
      col[count * 3 + 1] = l.color.g;
      col[count * 3 + 2] = l.color.b;
      ++count;
    }
    if (count > 0) {
      glUniform4fv(p.u[kPointPos], count, pos);
      glUniform3fv(p.u[kPointColor], count, col);
    }
    glUniform1i(p.u[kPointCount], count);
  }

  void SetMaterial(const Program& p, const MaterialParams& m, const Fog& fog) {
    // Fog is part of the upload but not of the comparison. That holds because all draws of a frame
    // pass the same list.fog and the record is reset between frames.
    if (p.materialSet && p.material == m) return;
    p.materialSet = true;
    p.material = m;
    glUniform4fv(p.u[kColor], 1, glm::value_ptr(m.color));
    glUniform3fv(p.u[kEmission], 1, glm::value_ptr(m.emission));
    glUniform1f(p.u[kLit], m.kind == MaterialKind::Lit ? 1.0f : 0.0f);
    glUniform1f(p.u[kMolten], m.molten);
    glUniform1f(p.u[kGlow], m.glow);
    glUniform1f(p.u[kGlowFromColor], m.kind == MaterialKind::Lit ? 0.0f : 1.0f);
    // Sends the start and the inverse of the length, so fog from 20 to 70 becomes 20 and 0.02. The
    // lower bound covers an end at or before the start. The last component marks additive
    // materials.
    const float range = std::max(fog.end - fog.start, 1e-3f);
    glUniform4f(p.u[kFog], fog.start, 1.0f / range, fog.enabled ? 1.0f : 0.0f,
                m.kind == MaterialKind::Additive ? 1.0f : 0.0f);
  }

  void SetBlend(const MaterialParams& m, bool alpha) {
    // Additive light is scaled by its alpha and summed. In this and the next mode the alpha
    // factors ZERO, ONE leave the target's alpha as it was.
    if (m.kind == MaterialKind::Additive) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else if (alpha || m.IsBlended() || m.kind == MaterialKind::Emissive) {
      // Emissive materials blend even though they are drawn in a pass that writes depth. `alpha`
      // forces blending for the blended pass, which also holds soft shapes whose material would
      // not ask for it.
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    } else {
      glDisable(GL_BLEND);
    }
  }

  void DrawElements(GLsizei firstIndex, GLsizei count) {
    // With an element buffer bound the pointer argument is a byte offset, hence the multiplication
    // by the index size.
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * sizeof(std::uint32_t)));
    stats.triangles += count / 3;
    ++stats.drawCalls;
  }

  // Draws one mesh in either the main or the glow pass; the caller chooses the program and the
  // blend state. It relies on Render having filled placements[index], and `index` must refer to
  // the same list.
  void DrawMesh(std::uint32_t index, const RenderList& list, const Program& p) {
    const MeshDraw& d = list.meshes[index];
    GpuMesh* m = Lookup(d.mesh);
    if (!m) return;
    const MeshPlacement& at = placements[index];
    Use(p);
    SetMaterial(p, d.material, list.fog);
    glUniformMatrix4fv(p.u[kModel], 1, GL_FALSE, glm::value_ptr(d.model));
    // Under uneven scaling the model matrix would tilt normals off their surfaces; its inverse
    // transpose keeps them perpendicular. The length can change, so normals are not unit length
    // after it.
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(d.model));
    glUniformMatrix3fv(p.u[kNormalMat], 1, GL_FALSE, glm::value_ptr(nm));
    // The glow program is left with no lights, and unlit materials skip the upload, so a light
    // mask stays current across such draws.
    if (d.material.kind == MaterialKind::Lit && &p != &meshGlow) SetLights(p, at.lightMask);
    SetCull(d.material.doubleSided);
    // Two mirrorings cancel out, hence the inequality: the front face turns clockwise when just
    // one of view and model mirrors space.
    SetFront(viewMirrored != at.mirrored);
    glBindVertexArray(m->vao);
    ++stats.meshesDrawn;
    if (!m->indexed) {
      glDrawArrays(GL_TRIANGLES, 0, m->vertexCount);
      stats.triangles += m->vertexCount / 3;
      ++stats.drawCalls;
    } else if (m->chunks.empty()) {
      DrawElements(0, m->indexCount);
    } else {
      // A big mesh: draw the runs of chunks in view (chunks follow each other in the index list).
      GLsizei runFirst = 0, runCount = 0;
      // Neighbouring visible chunks merge into one call. If chunks 0, 1 and 3 of 256 triangles are
      // in view, two calls go out: 1536 indices from 0, then 768 from 2304. The run still open at
      // the end is drawn after the loop.
      for (const MeshChunk& c : m->chunks) {
        if (frustum.Sees(glm::vec3(d.model * glm::vec4(c.centre, 1.0f)), c.radius * at.scale)) {
          if (runCount == 0) runFirst = c.firstIndex;
          runCount += c.indexCount;
        } else if (runCount > 0) {
          DrawElements(runFirst, runCount);
          runCount = 0;
        }
      }
      if (runCount > 0) DrawElements(runFirst, runCount);
    }
  }

  void DrawDynamic(const DynamicDraw& d, const Program& p, const Fog& fog) {
    if (d.indexCount == 0) return;
    Use(p);
    SetMaterial(p, d.material, fog);
    const int shape = static_cast<int>(d.shape);
    if (p.shape != shape) {
      p.shape = shape;
      glUniform1i(p.u[kShape], shape);
    }
    // Per-frame geometry is drawn from both sides, so its winding does not matter and SetFront is
    // not needed.
    SetCull(true);
    glBindVertexArray(dynVao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(d.firstIndex) *
                                                 sizeof(std::uint32_t)));
    stats.triangles += static_cast<int>(d.indexCount / 3);
    ++stats.drawCalls;
  }

  const MaterialParams& MaterialOf(const DrawItem& it, const RenderList& list) const {
    return it.dynamic ? list.dynamics[it.index].material : list.meshes[it.index].material;
  }

  // Chooses among the plain, molten and glow programs. It leaves blending and depth state alone,
  // which lets RenderGlow reuse it with its own additive setup.
  void DrawScene(const DrawItem& it, const RenderList& list, bool glowPass) {
    if (it.dynamic) {
      const DynamicDraw& d = list.dynamics[it.index];
      DrawDynamic(d, glowPass ? dynGlow : dyn[d.material.molten > 0.0f ? 1 : 0], list.fog);
    } else {
      const MeshDraw& d = list.meshes[it.index];
      DrawMesh(it.index, list, glowPass ? meshGlow : mesh[d.material.molten > 0.0f ? 1 : 0]);
    }
  }

  void EnsureQuadIndices(std::uint32_t quads) {
    if (quads <= quadIboQuads) return;
    // Starts at 1024 quads and at least doubles, so a slowly growing text or UI does not rebuild
    // the pattern each frame. From 1024, a need of 1500 gives 2048.
    std::uint32_t n = std::max<std::uint32_t>(quads, std::max<std::uint32_t>(1024, quadIboQuads * 2));
    std::vector<std::uint32_t> idx(static_cast<std::size_t>(n) * 6);
    for (std::uint32_t q = 0; q < n; ++q) {
      const std::uint32_t b = q * 4;
      std::uint32_t* o = &idx[static_cast<std::size_t>(q) * 6];
      // Corners run round the quad, so the two triangles share the diagonal from corner 0 to
      // corner 2. Quad 1 gets 4, 5, 6, 4, 6, 7.
      o[0] = b, o[1] = b + 1, o[2] = b + 2, o[3] = b, o[4] = b + 2, o[5] = b + 3;
    }
    // The element buffer binding belongs to the bound vertex array, so array 0 is bound first to
    // keep the others unchanged. Callers must therefore bind their own vertex array after this
    // call, not before.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    quadIboQuads = n;
  }

  const FontEntry* FontFor(FontId id) const {
    if (fonts.empty()) return nullptr;
    // An unknown id falls back to the first font, so text still appears; null is returned when no
    // font was added at all.
    return &fonts[id < fonts.size() ? id : 0];
  }

  // Adds one quad to the last batch when it uses the same program and texture.
  void PushBatch(std::vector<Batch>& batches, std::uint32_t quadIndex, GLuint atlas, int program) {
    // Merging needs the new quad to follow the last batch directly. Callers pass the index their
    // next quad will get, so this must run before the quad's vertices are added.
    if (!batches.empty()) {
      Batch& b = batches.back();
      if (b.firstQuad + b.quadCount == quadIndex && b.atlas == atlas && b.program == program) {
        ++b.quadCount;
        return;
      }
    }
    batches.push_back({quadIndex, 1, atlas, program});
  }

  void BuildUiQuad(const UIQuad& q) {
    // Room for the anti-aliased rim and the soft edge outside the shape itself.
    float margin = 1.5f + q.softnessPx;
    // A spark gets extra room of half its smaller side. A 40 x 20 spark with no softness has a
    // margin of 1.5 + 10 = 11.5 pixels.
    if (q.shape == UIShape::Spark) margin += 0.5f * std::min(q.size.x, q.size.y);
    const glm::vec2 half = 0.5f * glm::abs(q.size);
    const glm::vec2 ext = half + margin;
    const float a = glm::radians(q.rotationDeg);
    const float c = std::cos(a), s = std::sin(a);
    UiVertex v{};
    // The shape keeps its true half size while the corners below use the enlarged one, so the
    // shader can tell the margin from the shape.
    v.half = half;
    PackColor(q.color, v.color);
    PackColor(q.outlineColor, v.color2);
    v.params = {BoxKind(q.shape), q.cornerRadiusPx, q.softnessPx, q.outlinePx};
    // All zeros stands for no clip rectangle.
    v.clip = q.clip.Enabled() ? glm::vec4(q.clip.min, q.clip.size) : glm::vec4(0.0f);
    const glm::vec2 corners[4] = {{-ext.x, -ext.y}, {ext.x, -ext.y}, {ext.x, ext.y}, {-ext.x, ext.y}};
    for (const glm::vec2& l : corners) {
      v.local = l;
      // Rotates the corner about the quad's centre. At 90 degrees the offset (3, -2) becomes (2,
      // 3). `local` stays unrotated, so the shape can be evaluated as if it were upright.
      v.pos = q.center + glm::vec2(c * l.x - s * l.y, s * l.x + c * l.y);
      uiVerts.push_back(v);
    }
  }

  void BuildUiText(const RenderList& list, const UIText& t) {
    const FontEntry* fe = FontFor(t.font);
    if (!fe || t.textCount == 0 || t.pixelSize <= 0.0f) return;
    const Font& font = *fe->font;
    const std::string_view text = list.Text(t);
    const glm::vec2 origin =
        t.position + font.AlignOrigin(font.LineCount(text), t.pixelSize, t.halign, t.valign, t.boxSize);
    // The atlas is sampled as 0..1, so this is the distance, in baked pixels, that the full byte
    // range spans. At 15 bytes per pixel it would be 255 / 15 = 17.
    const float pxPerAtlasUnit = 255.0f / font.SdfBytesPerPixel();
    // The atlas holds distances only this far (in baked pixels) outside each glyph.
    const float maxOutline = static_cast<float>(Font::kSdfEdge) / font.SdfBytesPerPixel();
    // Letter effects are used when their whole range lies inside the list; otherwise the text is
    // drawn plainly rather than reading past the end.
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
        // Leaving before PushBatch matters: a hidden letter must not count as a quad without
        // adding its four vertices.
        if (fx.alpha <= 0.0f || fx.scale <= 0.0f) return;
        // The letter scales about its own middle and is then shifted, so growing letters do not
        // push their neighbours along.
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
      // One pixel is held back inside the atlas's distance range for the soft edge. With 8 baked
      // pixels of range at half size, a wanted outline of 4 becomes min(4, 8 * 0.5 - 1) = 3. Small
      // text can make this negative, so the next line stops it at zero.
      const float outline = std::min(t.outlinePx * scale, maxOutline * pxPerBake - 1.0f);
      v.params = {0.0f, pxPerAtlasUnit * pxPerBake, 0.0f, std::max(0.0f, outline)};
      const glm::vec2 pos[4] = {{mn.x, mn.y}, {mx.x, mn.y}, {mx.x, mx.y}, {mn.x, mx.y}};
      const glm::vec2 uv[4] = {{g.uvMin.x, g.uvMin.y}, {g.uvMax.x, g.uvMin.y},
                               {g.uvMax.x, g.uvMax.y}, {g.uvMin.x, g.uvMax.y}};
      PushBatch(uiBatches, static_cast<std::uint32_t>(uiVerts.size() / 4), fe->texture, kUiText);
      for (int k = 0; k < 4; ++k) {
        v.pos = pos[k];
        v.uv = uv[k];
        uiVerts.push_back(v);
      }
    });
  }

  void BuildWorldText(const RenderList& list, const WorldTextDraw& t) {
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
      const glm::vec2 pos[4] = {{mn.x, mn.y}, {mx.x, mn.y}, {mx.x, mx.y}, {mn.x, mx.y}};
      const glm::vec2 uv[4] = {{g.uvMin.x, g.uvMin.y}, {g.uvMax.x, g.uvMin.y},
                               {g.uvMax.x, g.uvMax.y}, {g.uvMin.x, g.uvMax.y}};
      // The program number is 0 because world text has a single program, which Render binds
      // itself; batches therefore split on the atlas texture alone.
      PushBatch(textBatches, static_cast<std::uint32_t>(textVerts.size() / 4), fe->texture, 0);
      for (int k = 0; k < 4; ++k) {
        v.pos = glm::vec3(t.model * glm::vec4(pos[k], 0.0f, 1.0f));
        v.uv = uv[k];
        textVerts.push_back(v);
      }
    });
  }

  // Draws quad batches; `programs` is indexed by each batch's program (nullptr: one program).
  void DrawBatches(const std::vector<Batch>& batches, const Program* programs) {
    // No texture has this name in practice, so the first batch binds its own, including texture 0
    // for plain shapes.
    GLuint bound = ~0u;
    for (const Batch& b : batches) {
      if (programs) {
        const Program& p = programs[b.program];
        // The viewport and atlas uniforms are set on a program switch, so a caller that needs them
        // sent must make sure `current` is not already the first batch's program.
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
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(b.firstQuad) * 6 *
                                                   sizeof(std::uint32_t)));
      ++stats.drawCalls;
      stats.triangles += static_cast<int>(b.quadCount * 2);
    }
  }

  void Fullscreen() {
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  // --- where the glow reaches ----------------------------------------------------------------
  // The pixel rectangle (x0, y0, x1, y1) that points cover on screen; false when one lies
  // behind the camera, which leaves the rectangle unbounded.
  bool CoverPoint(const glm::vec3& p, glm::vec4& rect) const {
    const glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
    // Dividing by a w near or below zero would throw the point to the wrong side of the screen, so
    // the caller is told to assume the worst.
    if (c.w <= 1e-4f) return false;
    // Maps -1..1 to pixels from the lower left. On a 1280 pixel wide screen x / w = 0.5 lands at
    // 0.75 * 1280 = 960.
    const glm::vec2 px = (glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(width, height);
    rect = glm::vec4(glm::min(glm::vec2(rect), px), glm::max(glm::vec2(rect.z, rect.w), px));
    return true;
  }

  // The minimum starts above and the maximum below real coordinates, so the first point covered
  // sets both.
  static glm::vec4 EmptyRect() { return {1e30f, 1e30f, -1e30f, -1e30f}; }

  // The screen rectangle of a glowing draw: the box round a mesh's bounding sphere (which holds
  // the sphere's outline, whatever the perspective), or the vertices of per-frame geometry.
  bool GlowRect(const DrawItem& it, const RenderList& list, glm::vec4& rect) const {
    rect = EmptyRect();
    if (it.dynamic) {
      const DynamicDraw& d = list.dynamics[it.index];
      for (std::uint32_t i = d.firstIndex; i < d.firstIndex + d.indexCount; ++i)
        if (!CoverPoint(list.vertices[list.indices[i]].position, rect)) return false;
      return true;
    }
    const MeshPlacement& at = placements[it.index];
    for (int k = 0; k < 8; ++k) {
      // The three low bits of k choose the signs, which visits the eight corners: k = 5 gives (1,
      // -1, 1).
      const glm::vec3 corner(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f);
      if (!CoverPoint(at.centre + at.radius * corner, rect)) return false;
    }
    return true;
  }

  // Marks the tiles the halo of the glowing draws can reach, and the glow texels the blur must
  // fill for them.
  void SizeTileGrid() {
    // Rounded up, so a partial tile at the right or top still counts: 200 pixels need 4 tiles of
    // 64.
    tilesX = (width + kCoverTile - 1) / kCoverTile;
    tilesY = (height + kCoverTile - 1) / kCoverTile;
  }

  void MarkGlowTiles(const RenderList& list) {
    SizeTileGrid();
    glowTiles.assign(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY), 0);
    // The blur reaches 8 quarter-size texels (32 pixels); filtering adds a little.
    const float reach = 40.0f;
    glm::ivec4 tiles(tilesX, tilesY, -1, -1);  // marked range, inclusive
    for (const DrawItem& it : glowing) {
      glm::vec4 rect;
      // An unbounded rectangle is replaced by the whole screen, so glow around the camera is not
      // lost.
      if (!GlowRect(it, list, rect)) rect = glm::vec4(-reach, -reach, width + reach, height + reach);
      // A rectangle from x = 100 to 140 reaches 60 to 180 and marks tiles 0 to 2. Rounding with
      // floor matters left of the screen: -0.5 must become -1, leaving the range empty, where a
      // plain cast would give tile 0.
      const int x0 = std::max(0, static_cast<int>(std::floor((rect.x - reach) / kCoverTile)));
      const int y0 = std::max(0, static_cast<int>(std::floor((rect.y - reach) / kCoverTile)));
      const int x1 = std::min(tilesX - 1, static_cast<int>(std::floor((rect.z + reach) / kCoverTile)));
      const int y1 = std::min(tilesY - 1, static_cast<int>(std::floor((rect.w + reach) / kCoverTile)));
      for (int ty = y0; ty <= y1; ++ty)
        for (int tx = x0; tx <= x1; ++tx) glowTiles[static_cast<std::size_t>(ty * tilesX + tx)] = 1;
      // The range grows just for draws that touch the screen. If none do it stays inverted, and
      // Render then skips the glow because no tile is marked.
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
  void RenderGlow(const RenderList& list) {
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
      // Fills depth without colour. Materials with glow above zero are left out, as is per-frame
      // geometry, so neither hides glow behind it.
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
    // Overlapping glows add up, so their order makes no difference to the sum beyond clamping at
    // white. DrawScene does not touch blending, so this holds for the whole loop.
    glBlendFunc(GL_ONE, GL_ONE);
    for (const DrawItem& it : glowing) DrawScene(it, list, true);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Culling was switched off directly, so the record follows; otherwise SetCull could believe it
    // is still on and skip enabling it.
    cullState = 0;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    Use(blur);
    glUniform1i(blur.u[kTex], 0);
    glUniform1i(blur.u[kGlow0], 1);
    glActiveTexture(GL_TEXTURE1);
    // The raw glow stays on unit 1 through both blur passes, while unit 0 changes to the source of
    // each. The second pass takes its sharp core from there.
    glBindTexture(GL_TEXTURE_2D, glowTex[kGlowRaw]);
    glActiveTexture(GL_TEXTURE0);
    // Only the texels under the marked tiles are blurred, with a texel of slack for filtering;
    // the horizontal pass also covers the rows the vertical one reads above and below them.
    const glm::ivec4& h = haloPixels;
    // Marked tiles can extend past the screen's edge and the slack goes past both ends, so the box
    // is clamped to the buffer. glScissor rejects negative sizes, hence the lower bound of zero.
    const auto scissor = [](int x0, int y0, int x1, int y1, glm::ivec2 size) {
      x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(size.x, x1), y1 = std::min(size.y, y1);
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    };
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, glowFbo[kGlowWide]);
    glViewport(0, 0, haloW, glowH);
    // Screen pixels are divided by 8 across and 4 up, the scale of this buffer. Marked pixels
    // (128, 64) to (256, 192) give columns 15 to 33 and rows 6 to 57. The ten extra rows cover the
    // vertical blur's reach of eight plus filtering.
    scissor(h.x / 8 - 1, h.y / 4 - 10, h.z / 8 + 2, h.w / 4 + 10, GlowSize(kGlowWide));
    glBindTexture(GL_TEXTURE_2D, glowTex[kGlowRaw]);
    glUniform2f(blur.u[kStep], 1.0f / static_cast<float>(glowW), 0.0f);
    glUniform1f(blur.u[kIntensity], 0.0f);
    Fullscreen();
    glBindFramebuffer(GL_FRAMEBUFFER, glowFbo[kGlowFinal]);
    glViewport(0, 0, haloW, haloH);
    // Here both axes are at an eighth, so the same pixels give columns 15 to 33 and rows 7 to 25.
    // Texels outside keep what earlier frames left, which is why the composite samples the halo
    // over marked tiles alone.
    scissor(h.x / 8 - 1, h.y / 8 - 1, h.z / 8 + 2, h.w / 8 + 2, GlowSize(kGlowFinal));
    glBindTexture(GL_TEXTURE_2D, glowTex[kGlowWide]);
    // The step is one texel of the buffer being read, which still has the quarter-size height.
    glUniform2f(blur.u[kStep], 0.0f, 1.0f / static_cast<float>(glowH));
    glUniform1f(blur.u[kIntensity], 0.45f);  // how much of the sharp core to keep
    Fullscreen();
    glDisable(GL_SCISSOR_TEST);
  }

  // The glow added and the vignette applied, over the tiles that need them: the halo's tiles
  // with the glow, the rest of the vignette's without reading the glow texture.
  void Composite(const RenderList& list, bool withGlow) {
    const float vignetteAmount = std::clamp(list.glow.vignette, 0.0f, 1.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    SizeTileGrid();
    const auto tileEdge = [](int t, int size) {
      // The last tile may stick out past the screen, so its far edge is held at 1. At 200 pixels
      // the edges are 0, 0.32, 0.64, 0.96 and 1.
      return std::min(1.0f, static_cast<float>(t * kCoverTile) / static_cast<float>(size));
    };
    // The vignette starts where the composite shader's smoothstep leaves 0, at 0.3; a tile needs
    // it when its corner farthest from the middle lies beyond that.
    const auto darkened = [&](int tx, int ty) {
      if (vignetteAmount <= 0.0f) return false;
      const float du = std::max(std::abs(tileEdge(tx, width) - 0.5f), std::abs(tileEdge(tx + 1, width) - 0.5f));
      const float dv = std::max(std::abs(tileEdge(ty, height) - 0.5f), std::abs(tileEdge(ty + 1, height) - 0.5f));
      // At 1920 x 1080 a corner tile has du = dv = 0.5, so q = (1.2, 0.675) and its squared length
      // is about 1.9: darkened. Tile (15, 8) at the middle gets about 0.008 and is left alone. The
      // limit must follow the shader if its smoothstep changes.
      const glm::vec2 q = glm::vec2(du * aspect, dv) * 1.35f;
      return glm::dot(q, q) > 0.3f;
    };
    const auto kindOf = [&](int tx, int ty) {
      // withGlow is tested first because glowTiles is filled just on frames that have glow; at
      // other times it may be empty or sized for another grid.
      if (withGlow && glowTiles[static_cast<std::size_t>(ty * tilesX + tx)]) return 2;
      return darkened(tx, ty) ? 1 : 0;
    };
    coverVerts.clear();
    std::size_t glowQuads = 0;
    // Glow tiles come first and vignette tiles second, so each program draws one unbroken range of
    // quads. Runs of equal tiles in a row become one quad, which keeps the vertex count small.
    for (int kind : {2, 1}) {
      for (int ty = 0; ty < tilesY; ++ty) {
        const float y0 = tileEdge(ty, height), y1 = tileEdge(ty + 1, height);
        for (int tx = 0; tx < tilesX;) {
          if (kindOf(tx, ty) != kind) {
            ++tx;
            continue;
          }
          const int run = tx;
          while (tx < tilesX && kindOf(tx, ty) == kind) ++tx;
          const float x0 = tileEdge(run, width), x1 = tileEdge(tx, width);
          for (const glm::vec2 v : {glm::vec2(x0, y0), glm::vec2(x1, y0), glm::vec2(x1, y1), glm::vec2(x0, y1)})
            coverVerts.push_back(v);
        }
      }
      if (kind == 2) glowQuads = coverVerts.size() / 4;
    }
    if (coverVerts.empty()) return;
    const auto quads = static_cast<std::uint32_t>(coverVerts.size() / 4);
    // Must come before coverVao is bound, since it may bind vertex array 0.
    EnsureQuadIndices(quads);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    cullState = 0;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glEnable(GL_BLEND);
    // The shader's colour is added while its alpha scales what is already on screen, so one pass
    // can brighten and darken. Colour 0.1 with alpha 0.8 over 0.5 gives 0.1 + 0.4 = 0.5.
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    glBindVertexArray(coverVao);
    glBindBuffer(GL_ARRAY_BUFFER, coverVbo);
    Upload(GL_ARRAY_BUFFER, coverVboBytes, coverVerts.data(),
           static_cast<GLsizeiptr>(coverVerts.size() * sizeof(glm::vec2)));
    const auto draw = [&](const Program& p, std::size_t first, std::size_t count) {
      if (count == 0) return;
      Use(p);
      glUniform1f(p.u[kVignette], vignetteAmount);
      glUniform1f(p.u[kAspect], aspect);
      if (&p == &composite) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, glowTex[kGlowFinal]);
        glUniform1i(p.u[kGlow0], 0);
        glUniform1f(p.u[kIntensity], list.glow.intensity);
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(first * 6 * sizeof(std::uint32_t)));
      ++stats.drawCalls;
    };
    draw(composite, 0, glowQuads);
    draw(vignette, glowQuads, quads - glowQuads);
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Releases no GL objects; that is left to Shutdown, which needs the context to be current.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::IsInitialized() const { return impl_->initialized; }
int GlRenderer::Width() const { return impl_->width; }
int GlRenderer::Height() const { return impl_->height; }
const RenderStats& GlRenderer::LastStats() const { return impl_->stats; }
void GlRenderer::SetTargetFramebuffer(unsigned fbo) { impl_->target = fbo; }

// Builds the programs, the vertex layouts and the glow buffers. A second call after success does
// nothing. Size and target may be set beforehand, and the glow buffers then use them.
bool GlRenderer::Init() {
  Impl& r = *impl_;
  if (r.initialized) return true;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    Log::Error("GlRenderer: no current OpenGL ES context");
    return false;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string rendererName = renderer ? renderer : "";
  r.softwareRaster = rendererName.find("llvmpipe") != std::string::npos ||
                     rendererName.find("softpipe") != std::string::npos ||
                     rendererName.find("SwiftShader") != std::string::npos;
  using namespace shaders;
  // Combining with &= still calls BuildProgram after a failure, so one start logs the errors of
  // all programs. Shutdown then frees those that were built.
  bool ok = true;
  ok &= BuildProgram(r.mesh[0], "mesh", "", {kSceneCommon, kMeshVertex}, {kSceneFragment});
  ok &= BuildProgram(r.mesh[1], "mesh molten", "#define MOLTEN 1\n", {kSceneCommon, kMeshVertex},
                     {kSceneFragment});
  ok &= BuildProgram(r.meshGlow, "mesh glow", "#define GLOW 1\n", {kSceneCommon, kMeshVertex},
                     {kSceneFragment});
  ok &= BuildProgram(r.dyn[0], "dynamic", "#define DYNAMIC 1\n", {kSceneCommon, kDynamicVertex},
                     {kSceneFragment});
  ok &= BuildProgram(r.dyn[1], "dynamic molten", "#define DYNAMIC 1\n#define MOLTEN 1\n",
                     {kSceneCommon, kDynamicVertex}, {kSceneFragment});
  ok &= BuildProgram(r.dynGlow, "dynamic glow", "#define DYNAMIC 1\n#define GLOW 1\n",
                     {kSceneCommon, kDynamicVertex}, {kSceneFragment});
  ok &= BuildProgram(r.blur, "blur", "", {kFullscreenVertex}, {kBlurFragment});
  ok &= BuildProgram(r.composite, "composite", "", {kCoverVertex}, {kCompositeFragment});
  ok &= BuildProgram(r.vignette, "vignette", "#define NO_GLOW 1\n", {kCoverVertex}, {kCompositeFragment});
  ok &= BuildProgram(r.worldText, "world text", "", {kWorldTextVertex}, {kWorldTextFragment});
  for (int i = 0; i < kUiPrograms; ++i)
    ok &= BuildProgram(r.ui[i], "ui", kUiDefines[i], {kUiVertex}, {kUiFragment});
  if (!ok) {
    Shutdown();
    return false;
  }

  // Per-frame geometry: position, uv, colour.
  glGenVertexArrays(1, &r.dynVao);
  glGenBuffers(1, &r.dynVbo);
  glGenBuffers(1, &r.dynIbo);
  // While this array is bound it records the attribute layout and the element buffer, so later
  // draws need to bind just the array. The attribute locations have to match the vertex shader's
  // inputs.
  glBindVertexArray(r.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.dynVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.dynIbo);
  glEnableVertexAttribArray(0);
  // Position, uv and colour are 3 + 2 + 4 floats, the 36 bytes asserted at the top.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                        reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                        reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                        reinterpret_cast<void*>(offsetof(DynamicVertex, color)));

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
  // Normalised bytes reach the shader as 0..1, so colours take 4 bytes per vertex instead of 16.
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
  // Gives the shared buffer contents before the first frame; bigger frames enlarge it.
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
  r.BuildGlow();
  return true;
}

// Also serves as the clean-up for a failed Init: names that were never created are 0, which GL's
// delete calls ignore. Mesh handles and font ids handed out before this must not be used
// afterwards.
void GlRenderer::Shutdown() {
  Impl& r = *impl_;
  Program* programs[] = {&r.mesh[0], &r.mesh[1], &r.meshGlow, &r.dyn[0], &r.dyn[1], &r.dynGlow,
                         &r.blur, &r.composite, &r.vignette, &r.worldText};
  for (Program* p : programs) FreeProgram(*p);
  for (Program& p : r.ui) FreeProgram(p);
  for (GpuMesh& m : r.meshes) {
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
  // The counts must match the arrays above when an object is added.
  glDeleteVertexArrays(5, vaos);
  glDeleteBuffers(6, bufs);
  r.dynVao = r.textVao = r.uiVao = r.emptyVao = r.coverVao = 0;
  r.dynVbo = r.dynIbo = r.textVbo = r.uiVbo = r.quadIbo = r.coverVbo = 0;
  r.dynVboBytes = r.dynIboBytes = r.textVboBytes = r.uiVboBytes = r.coverVboBytes = 0;
  // Without this a later Init would take its new, empty index buffer for a filled one and skip
  // writing the pattern.
  r.quadIboQuads = 0;
  r.FreeGlow();
  r.FreeResolve();
  r.current = nullptr;
  r.initialized = false;
}

void GlRenderer::Resize(int width, int height) {
  Impl& r = *impl_;
  width = std::max(1, width);
  height = std::max(1, height);
  // The texture test keeps the same size from being skipped while the glow buffers do not exist
  // yet. Before Init the size is just stored.
  if (width == r.width && height == r.height && r.glowTex[kGlowRaw]) return;
  r.width = width;
  r.height = height;
  if (r.initialized) r.BuildGlow();
}

// Takes a slot, builds the GL objects and lets Fill upload. Returns kNoMesh, with the slot free
// again, when the data is rejected.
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
    // The limit keeps slot + 1 within the handle's low bits; beyond it the number would spill into
    // the generation.
    if (r.meshes.size() >= kSlotMask - 1) {
      Log::Error("GlRenderer: too many meshes");
      return kNoMesh;
    }
    slot = static_cast<std::uint32_t>(r.meshes.size());
    r.meshes.emplace_back();
  }
  // Taken after a possible emplace_back, which can move the array and would leave an earlier
  // reference dangling.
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
  // The buffers are new and have no storage, so Fill has to take its allocating branch.
  m.vboBytes = m.iboBytes = 0;
  if (!r.Fill(m, data, "CreateMesh")) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m.vao = m.vbo = m.ibo = 0;
    // The generation stays as it is, since no handle to this slot was given out.
    r.freeSlots.push_back(slot);
    return kNoMesh;
  }
  m.alive = true;
  // Slot 4 in generation 2 becomes (2 << 20) | 5 = 2097157; Lookup takes both parts out again.
  return (m.generation << kSlotBits) | (slot + 1);
}

// The handle stays the same and the buffers are reused when they are large enough. False means
// nothing changed, either because the handle is unknown or because Fill rejected the data.
bool GlRenderer::UpdateMesh(MeshId id, const MeshData& data) {
  GpuMesh* m = impl_->Lookup(id);
  if (!m) {
    Log::Error("GlRenderer: UpdateMesh of an unknown mesh");
    return false;
  }
  return impl_->Fill(*m, data, "UpdateMesh");
}

// An unknown or already destroyed handle is ignored, so destroying twice cannot put a slot on the
// free list twice.
void GlRenderer::DestroyMesh(MeshId id) {
  Impl& r = *impl_;
  GpuMesh* m = r.Lookup(id);
  if (!m) return;
  glDeleteVertexArrays(1, &m->vao);
  glDeleteBuffers(1, &m->vbo);
  glDeleteBuffers(1, &m->ibo);
  // The generation has 12 bits, so after 4095 it returns to 1. It is worked out before the slot is
  // reset, because the reset would put it back to its starting value.
  const std::uint32_t generation = m->generation + 1 > (0xFFFFFFFFu >> kSlotBits) ? 1 : m->generation + 1;
  *m = GpuMesh{};
  m->generation = generation;
  r.freeSlots.push_back((id & kSlotMask) - 1);
}

bool GlRenderer::IsMesh(MeshId id) const { return impl_->Lookup(id) != nullptr; }

FontId GlRenderer::AddFont(const Font& font) {
  Impl& r = *impl_;
  FontEntry e;
  e.font = &font;
  if (r.initialized && font.IsLoaded()) {
    const std::vector<std::uint8_t>& px = font.AtlasPixels();
    glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    // Atlas rows are one byte per pixel, so their length need not be a multiple of 4 as GL assumes
    // by default. The default is restored afterwards for other uploads.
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
  // The entry is added even after an error, with texture 0, so ids keep following the order of the
  // calls.
  r.fonts.push_back(e);
  return static_cast<FontId>(r.fonts.size() - 1);
}

const Font* GlRenderer::GetFont(FontId id) const {
  // Unlike FontFor, an unknown id gives null here and not the first font.
  return id < impl_->fonts.size() ? impl_->fonts[id].font : nullptr;
}

// Draws one frame into the current target. The steps share the records in Impl, and several depend
// on an earlier one: placements before any mesh draw, the index check before glow coverage, and
// the glow buffers before the composite.
void GlRenderer::Render(const RenderList& list) {
  Impl& r = *impl_;
  r.stats = RenderStats{};
  if (!r.initialized) return;
  // Other code may have changed GL state since the last frame, so the records start as unknown.
  r.current = nullptr;
  r.cullState = -1;
  r.frontState = -1;

  // glClear obeys the scissor, so one left on by other code would leave part of the frame
  // uncleared.
  glDisable(GL_SCISSOR_TEST);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);

  r.viewProj = list.camera.proj * list.camera.view;
  // A mirroring view has a negative determinant. The projection is not looked at, so the winding
  // follows the view alone.
  r.viewMirrored = glm::determinant(glm::mat3(list.camera.view)) < 0.0f;
  r.frustum = Frustum::FromViewProj(r.viewProj);
  const glm::vec3 eye = list.camera.position;
  // Lights past the limit are dropped in list order, so the caller's order decides which ones
  // count.
  r.pointCount = std::min<int>(static_cast<int>(list.pointLights.size()), RenderList::kMaxPointLights);
  for (int i = 0; i < r.pointCount; ++i) r.points[i] = list.pointLights[static_cast<std::size_t>(i)];

  // Sort draws into passes.
  r.opaque.clear();
  r.emissive.clear();
  r.blended.clear();
  r.glowing.clear();
  const auto glows = [](const MaterialParams& m) {
    // A lit material glows through its emission, so with none there is nothing to add. Other kinds
    // glow from their colour.
    return m.glow > 0.0f && (m.kind != MaterialKind::Lit || m.emission != glm::vec3(0.0f));
  };
  r.placements.resize(list.meshes.size());
  for (std::uint32_t i = 0; i < list.meshes.size(); ++i) {
    const MeshDraw& d = list.meshes[i];
    const GpuMesh* gm = r.Lookup(d.mesh);
    if (!gm) continue;
    MeshPlacement& at = r.placements[i];
    const glm::mat3 basis(d.model);
    at.scale = math::MaxAxisScale(basis);
    at.centre = glm::vec3(d.model * glm::vec4(gm->boundsCenter, 1.0f));
    // Scaling by the largest axis keeps the sphere around the mesh under uneven scaling: scales of
    // 1, 3 and 2 triple the radius.
    at.radius = gm->boundsRadius * at.scale;
    // Culling here drops the mesh from the glow too, halo included, because the glowing list is
    // filled further down.
    if (!r.frustum.Sees(at.centre, at.radius)) {
      ++r.stats.meshesCulled;
      continue;
    }
    at.mirrored = glm::determinant(basis) < 0.0f;
    at.lightMask = d.material.kind == MaterialKind::Lit ? r.LightMaskFor(at.centre, at.radius) : 0;
    // Depth is measured to the model's origin, not to its bounding sphere, so the origin decides
    // how blended meshes sort.
    const glm::vec3 p(d.model[3]);
    const DrawItem it{d.order, glm::dot(p - eye, p - eye), i, false};
    if (d.material.IsBlended()) r.blended.push_back(it);
    else if (d.material.kind == MaterialKind::Emissive) r.emissive.push_back(it);
    else r.opaque.push_back(it);
    if (glows(d.material)) r.glowing.push_back(it);
  }
  const std::size_t vcount = list.vertices.size();
  for (std::uint32_t i = 0; i < list.dynamics.size(); ++i) {
    const DynamicDraw& d = list.dynamics[i];
    // Ranges outside the index list are skipped before the two lookups below. Together with the
    // later check on all indices, this makes vertex access through `dynamics` stay in range.
    if (d.indexCount == 0 || d.firstIndex + d.indexCount > list.indices.size()) continue;
    const std::uint32_t a = list.indices[d.firstIndex];
    const std::uint32_t b = list.indices[d.firstIndex + d.indexCount - 1];
    if (a >= vcount || b >= vcount) continue;
    const glm::vec3 p = 0.5f * (list.vertices[a].position + list.vertices[b].position);
    const DrawItem it{d.order, glm::dot(p - eye, p - eye), i, true};
    // Soft shapes fade out through alpha, so they blend whatever the material says.
    const bool soft = d.shape != DynamicShape::Solid && d.material.kind != MaterialKind::Emissive;
    if (d.material.IsBlended() || soft) r.blended.push_back(it);
    else if (d.material.kind == MaterialKind::Emissive) r.emissive.push_back(it);
    else r.opaque.push_back(it);
    if (glows(d.material)) r.glowing.push_back(it);
  }
  // The caller's order comes first, then near before far, so that hidden pixels fail the depth
  // test before being shaded. The last two tests break ties: std::sort is not stable, and equal
  // items could otherwise swap places between frames.
  const auto frontToBack = [](const DrawItem& a, const DrawItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth < b.depth;
    if (a.dynamic != b.dynamic) return !a.dynamic;
    return a.index < b.index;
  };
  const auto backToFront = [](const DrawItem& a, const DrawItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    if (a.dynamic != b.dynamic) return !a.dynamic;
    return a.index < b.index;
  };
  std::sort(r.opaque.begin(), r.opaque.end(), frontToBack);
  // Emissive draws blend, so they need far before near as the blended ones do, although they also
  // write depth.
  std::sort(r.emissive.begin(), r.emissive.end(), backToFront);
  std::sort(r.blended.begin(), r.blended.end(), backToFront);
  std::sort(r.glowing.begin(), r.glowing.end(), backToFront);

  // Indices that point past the vertex arena would read out of bounds on the GPU; such a list
  // is a caller bug, so its per-frame geometry is dropped rather than drawn.
  bool dynamicOk = true;
  for (std::uint32_t idx : list.indices)
    if (idx >= vcount) {
      dynamicOk = false;
      break;
    }
  // Has to be settled before the glow, because GlowRect reads vertices through these indices. One
  // bad index drops all per-frame geometry, not just the draw that holds it.
  if (!dynamicOk) {
    const auto isDyn = [](const DrawItem& it) { return it.dynamic; };
    r.opaque.erase(std::remove_if(r.opaque.begin(), r.opaque.end(), isDyn), r.opaque.end());
    r.emissive.erase(std::remove_if(r.emissive.begin(), r.emissive.end(), isDyn), r.emissive.end());
    r.blended.erase(std::remove_if(r.blended.begin(), r.blended.end(), isDyn), r.blended.end());
    r.glowing.erase(std::remove_if(r.glowing.begin(), r.glowing.end(), isDyn), r.glowing.end());
  } else if (!list.indices.empty()) {
    // The vertex array is bound first, since the index upload goes to the element buffer it
    // records.
    glBindVertexArray(r.dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.dynVbo);
    Upload(GL_ARRAY_BUFFER, r.dynVboBytes, list.vertices.data(),
           static_cast<GLsizeiptr>(vcount * sizeof(DynamicVertex)));
    Upload(GL_ELEMENT_ARRAY_BUFFER, r.dynIboBytes, list.indices.data(),
           static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)));
  }

  for (const Program* p : {&r.mesh[0], &r.mesh[1], &r.meshGlow, &r.dyn[0], &r.dyn[1], &r.dynGlow})
    r.SetFrameUniforms(*p, list);

  // The glow chain goes first: its small passes read each other's results, and a tiled
  // rasteriser has to finish a pass before it can be read. Done before the main pass, those waits
  // are short and the big main pass is drawn in one go afterwards.
  bool glowOn = list.glow.enabled && list.glow.intensity > 0.0f && !r.glowing.empty();
  if (glowOn) {
    r.MarkGlowTiles(list);
    glowOn = r.glowTileCount > 0;  // every glowing thing off screen
  }
  if (glowOn) r.RenderGlow(list);

  glBindFramebuffer(GL_FRAMEBUFFER, r.target);
  glViewport(0, 0, r.width, r.height);
  // Clears obey the colour and depth masks, so both are opened before glClear.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  const glm::vec4& cc = list.camera.clearColor;
  glClearColor(cc.r, cc.g, cc.b, cc.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The target keeps the clear alpha: blended draws must not punch holes into a window.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

  // Opaque, then emissive (both write depth), then blended back to front without writing depth.
  glEnable(GL_DEPTH_TEST);
  // Equal depth passes, so a later draw lying exactly on an earlier surface still shows.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // A software rasteriser's threads start on the frame only when it is flushed, and until the
  // composite needs the result they would sit idle while this thread sets up every draw. Handing
  // them the first big share of the opaque draws (the ground, mostly) lets them fill it while
  // the rest is set up. Once only: each hand-over wakes all of them. A GPU needs no such help,
  // and a tiled one would pay for the split.
  const int mainPassStart = r.stats.triangles;
  // Counting from mainPassStart leaves out triangles already drawn for the glow. On a GPU this
  // starts as true, which switches the flush off.
  bool handedOver = !r.softwareRaster;
  for (const std::vector<DrawItem>* pass : {&r.opaque, &r.emissive})
    for (const DrawItem& it : *pass) {
      r.SetBlend(r.MaterialOf(it, list), false);
      r.DrawScene(it, list, false);
      if (!handedOver && r.stats.triangles - mainPassStart >= kEarlyFlushTriangles) {
        glFlush();
        handedOver = true;
      }
    }
  glDepthMask(GL_FALSE);
  for (const DrawItem& it : r.blended) {
    // Passing true blends soft shapes as well, whatever their material says.
    r.SetBlend(r.MaterialOf(it, list), true);
    r.DrawScene(it, list, false);
  }

  // World text: depth-tested, blended, never writes depth.
  r.textItems.clear();
  for (std::uint32_t i = 0; i < list.worldTexts.size(); ++i)
    r.textItems.push_back({list.worldTexts[i].order, i});
  std::sort(r.textItems.begin(), r.textItems.end(), [](const UiItem& a, const UiItem& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  r.textVerts.clear();
  r.textBatches.clear();
  for (const UiItem& it : r.textItems) r.BuildWorldText(list, list.worldTexts[it.seq]);
  if (!r.textVerts.empty()) {
    // Comes before binding textVao because it may bind vertex array 0.
    r.EnsureQuadIndices(static_cast<std::uint32_t>(r.textVerts.size() / 4));
    glBindVertexArray(r.textVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.textVbo);
    Upload(GL_ARRAY_BUFFER, r.textVboBytes, r.textVerts.data(),
           static_cast<GLsizeiptr>(r.textVerts.size() * sizeof(TextVertex)));
    r.Use(r.worldText);
    // This program is not among those given the frame uniforms above, so its matrix is sent here.
    glUniformMatrix4fv(r.worldText.u[kViewProj], 1, GL_FALSE, glm::value_ptr(r.viewProj));
    glUniform1i(r.worldText.u[kAtlas], 0);
    glDisable(GL_CULL_FACE);
    r.cullState = 0;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    r.DrawBatches(r.textBatches, nullptr);
  }
  glDepthMask(GL_TRUE);

  // Glow on top of the scene, vignette.
  if (glowOn || list.glow.vignette > 0.0f) r.Composite(list, glowOn);

  // UI: pixels from the lower left, in order, no depth.
  r.uiItems.clear();
  const auto quadCount = static_cast<std::uint32_t>(list.uiQuads.size());
  for (std::uint32_t i = 0; i < quadCount; ++i) r.uiItems.push_back({list.uiQuads[i].order, i});
  // Texts are numbered after the quads, so at equal order they lie on top of them. With 10 quads,
  // seq 12 is text 2; the loop below undoes the offset.
  for (std::uint32_t i = 0; i < list.uiTexts.size(); ++i)
    r.uiItems.push_back({list.uiTexts[i].order, quadCount + i});
  std::sort(r.uiItems.begin(), r.uiItems.end(), [](const UiItem& a, const UiItem& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  r.uiVerts.clear();
  r.uiBatches.clear();
  for (const UiItem& it : r.uiItems) {
    if (it.seq < quadCount) {
      const UIQuad& q = list.uiQuads[it.seq];
      // Skipped before PushBatch, so an empty quad leaves no batch entry without vertices.
      if (q.size.x <= 0.0f || q.size.y <= 0.0f) continue;
      r.PushBatch(r.uiBatches, static_cast<std::uint32_t>(r.uiVerts.size() / 4), 0,
                  UiProgramFor(q.shape));
      r.BuildUiQuad(q);
    } else {
      r.BuildUiText(list, list.uiTexts[it.seq - quadCount]);
    }
  }
  r.stats.uiQuads = static_cast<int>(r.uiVerts.size() / 4);
  if (!r.uiVerts.empty()) {
    r.EnsureQuadIndices(static_cast<std::uint32_t>(r.uiVerts.size() / 4));
    glBindFramebuffer(GL_FRAMEBUFFER, r.target);
    glViewport(0, 0, r.width, r.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    r.cullState = 0;
    glEnable(GL_BLEND);
    // The source factor ONE means the UI shader's colour is taken as already multiplied by its
    // alpha, unlike the world text above.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glBindVertexArray(r.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
    Upload(GL_ARRAY_BUFFER, r.uiVboBytes, r.uiVerts.data(),
           static_cast<GLsizeiptr>(r.uiVerts.size() * sizeof(UiVertex)));
    // Makes DrawBatches bind the first program afresh and send its uniforms.
    r.current = nullptr;
    r.DrawBatches(r.uiBatches, r.ui);
  }

  // Leave a predictable state for whoever draws next.
  glBindFramebuffer(GL_FRAMEBUFFER, r.target);
  glViewport(0, 0, r.width, r.height);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Copies the current target into `rgba`, four bytes per pixel with the top row first. Returns
// false before Init or when GL reports an error. It waits for the GPU to finish, so it suits
// screenshots and tests more than every frame.
bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba) {
  Impl& r = *impl_;
  if (!r.initialized) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, r.target);
  GLint samples = 0;
  // Reports the sample count of the framebuffer just bound, so the target must be bound first.
  glGetIntegerv(GL_SAMPLES, &samples);
  GLuint readFbo = r.target;
  if (samples > 1) {
    // Multisampled pixels cannot be read directly; resolve them into a plain buffer first.
    if (!r.resolveFbo || r.resolveW != r.width || r.resolveH != r.height) {
      r.FreeResolve();
      glGenFramebuffers(1, &r.resolveFbo);
      glGenRenderbuffers(1, &r.resolveRb);
      glBindRenderbuffer(GL_RENDERBUFFER, r.resolveRb);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, r.width, r.height);
      glBindFramebuffer(GL_FRAMEBUFFER, r.resolveFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, r.resolveRb);
      r.resolveW = r.width;
      r.resolveH = r.height;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo);
    // Source and destination rectangles are the same size, as a multisample resolve requires.
    glBlitFramebuffer(0, 0, r.width, r.height, 0, 0, r.width, r.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    readFbo = r.resolveFbo;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, readFbo);
  rgba.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, r.target);
  if (glGetError() != GL_NO_ERROR) return false;
  // GL hands back the bottom row first, so the rows are turned over. After an error the buffer is
  // left as it is and should not be used.
  FlipRows(rgba.data(), r.width, r.height);
  return true;
}

}  // namespace engine
