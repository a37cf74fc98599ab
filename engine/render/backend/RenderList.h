// The backend-neutral draw list: everything one frame shows, as plain data with no GL types.
// A glue layer fills it from the scene each frame; a renderer (GlRenderer) consumes it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Meshes: uploaded once (or re-uploaded when they change) and referenced by handle.

// Vertex streams of one mesh. `positions` is required; the other streams are either empty
// (defaults: normal +y, uv 0, colour white) or exactly as long as `positions`.
// `indices` is a triangle list; empty means the positions are already a triangle list.
struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colors;
  std::vector<std::uint32_t> indices;

  void Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
  }
};

// Handle of a mesh owned by a renderer. 0 is never a valid mesh; a destroyed handle stays invalid
// even after its slot is reused.
using MeshId = std::uint32_t;
inline constexpr MeshId kNoMesh = 0;

// Handle of a font registered with a renderer; the first font registered is 0.
using FontId = std::uint32_t;

// ---------------------------------------------------------------------------------------------
// Materials: a handful of fixed looks, tuned by parameters (no user shaders, so every material
// stays cheap on a software rasteriser and a phone alike).

enum class MaterialKind : std::uint8_t {
  Lit,       // albedo lit by the sun, ambient and point lights, plus emission
  Unlit,     // flat colour
  Emissive,  // colour + emission, ignores lighting; drawn after the opaque pass
  Additive,  // adds its colour to what is behind (sparks, heat haze, halos)
};

struct MaterialParams {
  MaterialKind kind = MaterialKind::Lit;
  glm::vec4 color{1.0f};          // multiplied with vertex colours; alpha < 1 blends
  glm::vec3 emission{0.0f};       // light the surface gives off, added after lighting
  float glow = 0.0f;              // 0..1: strength of the soft halo around it
  float molten = 0.0f;            // 0..1: animated molten crust pattern driven by uv (lava)
  bool doubleSided = false;
  bool transparent = false;       // alpha-blend even when color.a is 1 (per-vertex alpha)

  bool operator==(const MaterialParams&) const = default;
  bool IsBlended() const {
    return kind == MaterialKind::Additive || transparent || color.a < 0.999f;
  }
};

// ---------------------------------------------------------------------------------------------
// Frame-wide state.

struct RenderCamera {
  glm::mat4 view{1.0f};
  glm::mat4 proj{1.0f};
  glm::vec3 position{0.0f};
  glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
};

struct DirectionalLight {
  glm::vec3 direction{0.3f, -1.0f, 0.4f};  // the way the light travels
  glm::vec3 color{1.0f};
  glm::vec3 ambient{0.15f};
};

// Warm light from lava and vents; it falls off smoothly to zero at `range`.
struct PointLightDraw {
  glm::vec3 position{0.0f};
  glm::vec3 color{1.0f};
  float range = 5.0f;
};

// Linear distance fog; far things fade towards `color`.
struct Fog {
  bool enabled = false;
  glm::vec3 color{0.0f};
  float start = 20.0f;
  float end = 60.0f;
};

// The soft glow around glowing materials (bloom of materials whose `glow` is above 0).
struct GlowSettings {
  bool enabled = true;
  float intensity = 1.0f;  // how bright the halo adds on top of the scene
  float vignette = 0.0f;   // 0..1 darkening towards the screen corners, applied with the glow
  // Let opaque meshes hide the glow of things behind them. Off by default: it draws the opaque
  // meshes a second time, and from the game's high camera little glow is ever hidden.
  bool occlusion = false;
};

// ---------------------------------------------------------------------------------------------
// 3D draws.

struct MeshDraw {
  MeshId mesh = kNoMesh;
  glm::mat4 model{1.0f};
  MaterialParams material;
  int order = 0;  // lower first within a pass; ties are sorted by distance
};

// A vertex of per-frame geometry (ribbons, trails, particles): already in world space.
struct DynamicVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
};

// How the fragment shader shapes per-frame geometry from its uv. Soft shapes fade through
// alpha, so they are drawn blended even with an opaque Lit or Unlit material.
enum class DynamicShape : std::uint8_t {
  Solid,      // as is
  SoftDisc,   // uv 0..1 over a quad: a round particle with a soft rim
  SoftStrip,  // uv.y 0..1 across a ribbon: soft edges along both sides
};

// A range of the shared index arena, drawn as a triangle list. Indices refer to the vertex arena.
struct DynamicDraw {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  MaterialParams material;
  DynamicShape shape = DynamicShape::Solid;
  int order = 0;
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

// Text in the world, laid out in the model's xy plane (x right, y up) around the model's origin;
// it is not culled, so it reads from the front and shows mirrored from behind. `size` is the
// line height in model units.
struct WorldTextDraw {
  std::uint32_t textFirst = 0;  // range of RenderList::chars (UTF-8)
  std::uint32_t textCount = 0;
  glm::mat4 model{1.0f};
  float size = 1.0f;
  glm::vec4 color{1.0f};
  HAlign halign = HAlign::Center;
  VAlign valign = VAlign::Middle;
  FontId font = 0;
  int order = 0;
};

// ---------------------------------------------------------------------------------------------
// The UI layer: pixel coordinates with the origin at the lower left, drawn last, in order.

enum class UIShape : std::uint8_t {
  Rect,
  RoundedRect,    // cornerRadiusPx
  Circle,         // the largest circle that fits
  Coin,           // gold disc with a rim and a shine; color = gold, outlineColor = rim (optional)
  Gear,           // settings button
  VibrationIcon,  // phone with waves on its sides
  MusicIcon,      // two beamed notes
  Star,           // five points
  Spark,          // four-pointed twinkle with a soft halo
  Hand,           // pointing hand, index finger up
};

// Rectangle in pixels that clips a UI item; a zero size means no clipping.
struct UIClip {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};
  bool Enabled() const { return size.x > 0.0f && size.y > 0.0f; }
};

struct UIQuad {
  glm::vec2 center{0.0f};
  glm::vec2 size{0.0f};        // width and height before rotation
  float rotationDeg = 0.0f;    // counter-clockwise
  glm::vec4 color{1.0f};
  UIShape shape = UIShape::Rect;
  float cornerRadiusPx = 0.0f;
  float softnessPx = 0.0f;     // extra edge blur; large values make soft drop shadows
  float outlinePx = 0.0f;      // border inside the edge drawn in outlineColor
  glm::vec4 outlineColor{0.0f};
  int order = 0;
  UIClip clip;
};

// Per-letter animation of a UI text, index = codepoint index in the text ('\n' counts).
struct LetterFx {
  glm::vec2 offsetPx{0.0f};
  float alpha = 1.0f;
  float scale = 1.0f;  // about the letter's centre
};

struct UIText {
  std::uint32_t textFirst = 0;  // range of RenderList::chars (UTF-8, '\n' breaks lines)
  std::uint32_t textCount = 0;
  glm::vec2 position{0.0f};     // lower-left corner of the alignment box
  glm::vec2 boxSize{0.0f};      // zero: `position` is the anchor point itself
  float pixelSize = 32.0f;      // line height in pixels
  glm::vec4 color{1.0f};
  float outlinePx = 0.0f;
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Bottom;
  std::uint32_t fxFirst = 0;    // range of RenderList::letterFx; fxCount 0 = no effects
  std::uint32_t fxCount = 0;
  FontId font = 0;
  int order = 0;
  UIClip clip;
};

// Options for RenderList::AddRibbon.
struct RibbonStyle {
  MaterialParams material;
  DynamicShape shape = DynamicShape::SoftStrip;
  int order = 0;
  // Zero: the ribbon turns to face `viewPosition`. Otherwise it lies flat in the plane whose
  // normal this is (e.g. {0,1,0} for a stream on the ground).
  glm::vec3 planeNormal{0.0f};
  glm::vec3 viewPosition{0.0f};
  float uvPerUnit = 1.0f;  // uv.x grows by this per world unit of length
  float uvOffset = 0.0f;   // uv.x at the first point (scroll it to make lava flow)
};

// ---------------------------------------------------------------------------------------------

// One frame's draw list. Clear() keeps every vector's capacity, so a list reused frame after
// frame stops allocating once it has seen its largest frame.
class RenderList {
 public:
  RenderCamera camera;
  DirectionalLight light;
  std::vector<PointLightDraw> pointLights;  // the renderer uses the first kMaxPointLights
  Fog fog;
  GlowSettings glow;
  float time = 0.0f;  // seconds, drives animated materials

  std::vector<MeshDraw> meshes;
  std::vector<DynamicVertex> vertices;  // arena shared by all dynamic draws
  std::vector<std::uint32_t> indices;   // arena shared by all dynamic draws
  std::vector<DynamicDraw> dynamics;
  std::vector<WorldTextDraw> worldTexts;
  std::vector<UIQuad> uiQuads;
  std::vector<UIText> uiTexts;
  std::vector<LetterFx> letterFx;
  std::string chars;                    // UTF-8 arena for all texts

  static constexpr int kMaxPointLights = 8;

  void Clear();

  MeshDraw& AddMesh(MeshId mesh, const glm::mat4& model, const MaterialParams& material,
                    int order = 0);

  // Reserves room for one more piece of per-frame geometry and returns it to fill (the spans
  // stay valid until the next Add call). Write indices as `baseVertex + i`. Consecutive calls with equal material, shape and order extend the same
  // draw, so 500 particles become one draw call.
  struct DynamicSpan {
    std::span<DynamicVertex> vertices;
    std::span<std::uint32_t> indices;
    std::uint32_t baseVertex = 0;
  };
  DynamicSpan AddDynamic(std::uint32_t vertexCount, std::uint32_t indexCount,
                         const MaterialParams& material, DynamicShape shape = DynamicShape::Solid,
                         int order = 0);

  // A quad facing the viewer, corners centre +- right*halfSize +- up*halfSize, uv 0..1.
  void AddBillboard(const glm::vec3& center, const glm::vec3& right, const glm::vec3& up,
                    float halfSize, const glm::vec4& color, const MaterialParams& material,
                    DynamicShape shape = DynamicShape::SoftDisc, int order = 0,
                    float rotationDeg = 0.0f);

  // A strip through `points` (at least 2). `widths` and `colors` each hold one value for all
  // points or one per point. uv.y runs 0..1 across, uv.x along (see RibbonStyle).
  void AddRibbon(std::span<const glm::vec3> points, std::span<const float> widths,
                 std::span<const glm::vec4> colors, const RibbonStyle& style);

  WorldTextDraw& AddWorldText(std::string_view text, const glm::mat4& model, float size,
                              const glm::vec4& color, HAlign halign = HAlign::Center,
                              VAlign valign = VAlign::Middle);

  UIQuad& AddUIQuad(const UIQuad& quad);
  // A quad of `shape` covering the pixel rectangle [min, min + size].
  UIQuad& AddUIRect(const glm::vec2& min, const glm::vec2& size, const glm::vec4& color,
                    UIShape shape = UIShape::Rect, float cornerRadiusPx = 0.0f, int order = 0);
  UIText& AddUIText(std::string_view text, const glm::vec2& position, float pixelSize,
                    const glm::vec4& color, HAlign halign = HAlign::Left,
                    VAlign valign = VAlign::Bottom, const glm::vec2& boxSize = glm::vec2(0.0f));
  // Gives `text` per-letter effects; returns the span to fill (one per codepoint).
  std::span<LetterFx> AddLetterFx(UIText& text, std::uint32_t count);

  std::string_view Text(std::uint32_t first, std::uint32_t count) const {
    return std::string_view(chars).substr(first, count);
  }
  std::string_view Text(const UIText& t) const { return Text(t.textFirst, t.textCount); }
  std::string_view Text(const WorldTextDraw& t) const { return Text(t.textFirst, t.textCount); }

 private:
  std::uint32_t AppendChars(std::string_view text);
};

}  // namespace engine
