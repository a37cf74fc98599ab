// Builders for the draw list: billboards, ribbons and text pushed into reused arenas.
#include "engine/render/backend/RenderList.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The draws hold offsets into the vertex, index, character and letter arenas, so draws and arenas
// must be emptied together or old ranges would point at new data. Camera, light, fog, glow and
// time are not reset: they keep the previous frame's values until the caller sets them.
void RenderList::Clear() {
  pointLights.clear();
  meshes.clear();
  vertices.clear();
  indices.clear();
  dynamics.clear();
  worldTexts.clear();
  uiQuads.clear();
  uiTexts.clear();
  letterFx.clear();
  chars.clear();
}

// The returned reference points into the vector, so a later AddMesh may leave it dangling; finish
// changing the draw first. The handle is stored unchecked, even when it is kNoMesh.
MeshDraw& RenderList::AddMesh(MeshId mesh, const glm::mat4& model, const MaterialParams& material,
                              int order) {
  MeshDraw& d = meshes.emplace_back();
  d.mesh = mesh;
  d.model = model;
  d.material = material;
  d.order = order;
  return d;
}

RenderList::DynamicSpan RenderList::AddDynamic(std::uint32_t vertexCount, std::uint32_t indexCount,
                                               const MaterialParams& material, DynamicShape shape,
                                               int order) {
  // Both offsets must be read before the arenas grow. With 8 vertices and 12 indices present, a
  // new quad gets baseVertex 8 and firstIndex 12.
  const auto baseVertex = static_cast<std::uint32_t>(vertices.size());
  const auto firstIndex = static_cast<std::uint32_t>(indices.size());
  // Growing may move the storage, which is why earlier spans die here. New entries start with
  // default values, so an index the caller leaves unwritten is 0 and refers to the arena's first
  // vertex.
  vertices.resize(vertices.size() + vertexCount);
  indices.resize(indices.size() + indexCount);
  if (!dynamics.empty()) {
    DynamicDraw& last = dynamics.back();
    // Merging needs the last draw to end exactly where the new indices start. Just the last draw
    // is compared, so materials A, B, A make three draws while A, A, B make two. The material
    // comparison is exact, so colours that vary per particle belong in the vertices, not in the
    // material.
    if (last.firstIndex + last.indexCount == firstIndex && last.shape == shape &&
        last.order == order && last.material == material) {
      last.indexCount += indexCount;
      // The spans cover just the newly added part, not the whole merged draw, so the caller cannot
      // overwrite earlier pieces by filling them.
      return {std::span<DynamicVertex>(vertices).subspan(baseVertex, vertexCount),
              std::span<std::uint32_t>(indices).subspan(firstIndex, indexCount), baseVertex};
    }
  }
  DynamicDraw& d = dynamics.emplace_back();
  d.firstIndex = firstIndex;
  d.indexCount = indexCount;
  d.material = material;
  d.shape = shape;
  d.order = order;
  return {std::span<DynamicVertex>(vertices).subspan(baseVertex, vertexCount),
          std::span<std::uint32_t>(indices).subspan(firstIndex, indexCount), baseVertex};
}

// Turns the two axes within their own plane, then scales them and writes one quad. `right` and
// `up` should be perpendicular unit vectors, because nothing here normalises them and their length
// would scale the quad.
void RenderList::AddBillboard(const glm::vec3& center, const glm::vec3& right, const glm::vec3& up,
                              float halfSize, const glm::vec4& color,
                              const MaterialParams& material, DynamicShape shape, int order,
                              float rotationDeg) {
  glm::vec3 r = right;
  glm::vec3 u = up;
  if (rotationDeg != 0.0f) {
    const float a = glm::radians(rotationDeg);
    const float c = std::cos(a), s = std::sin(a);
    // At 90 degrees r becomes `up` and u becomes -`right`, a counter-clockwise turn for a viewer
    // who sees `right` to the right. Both lines read the original arguments, so neither works on
    // an already turned axis.
    r = c * right + s * up;
    u = -s * right + c * up;
  }
  r *= halfSize;
  u *= halfSize;
  DynamicSpan q = AddDynamic(4, 6, material, shape, order);
  q.vertices[0] = {center - r - u, {0.0f, 0.0f}, color};
  q.vertices[1] = {center + r - u, {1.0f, 0.0f}, color};
  q.vertices[2] = {center + r + u, {1.0f, 1.0f}, color};
  q.vertices[3] = {center - r + u, {0.0f, 1.0f}, color};
  const std::uint32_t b = q.baseVertex;
  // Indices count from the start of the shared arena, so the base is added: base 8 gives 8, 9, 10
  // and 8, 10, 11. Both triangles wind counter-clockwise seen with `right` to the right and `up`
  // upwards.
  const std::uint32_t idx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
  std::copy(idx, idx + 6, q.indices.begin());
}

// Each point becomes a pair of vertices and each gap between points two triangles, so 5 points
// take 10 vertices and 24 indices.
void RenderList::AddRibbon(std::span<const glm::vec3> points, std::span<const float> widths,
                           std::span<const glm::vec4> colors, const RibbonStyle& style) {
  const std::size_t n = points.size();
  // Must come before the reservation: with no points, n - 1 is unsigned and would wrap to a huge
  // index count.
  if (n < 2) return;
  DynamicSpan s = AddDynamic(static_cast<std::uint32_t>(2 * n),
                             static_cast<std::uint32_t>(6 * (n - 1)), style.material, style.shape,
                             style.order);
  // The squared length is tested, so a normal shorter than about 1e-6 counts as zero; this also
  // keeps normalize from dividing by zero.
  const bool flat = glm::dot(style.planeNormal, style.planeNormal) > 1e-12f;
  const glm::vec3 normal = flat ? glm::normalize(style.planeNormal) : glm::vec3(0.0f);
  // Used if the very first point already has no usable side direction.
  glm::vec3 lastSide(1.0f, 0.0f, 0.0f);
  float along = style.uvOffset;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3& p = points[i];
    // uv.x follows the distance travelled, not the point number, so uneven spacing does not
    // stretch the pattern. Points 2 units apart with uvPerUnit 0.5 and no offset get 0, 1, 2.
    if (i > 0) along += glm::length(p - points[i - 1]) * style.uvPerUnit;
    // Inner points use the direction from the previous to the next point, so the two segments
    // meeting there share one cross edge without a gap. The end points use their single segment.
    // The length does not matter, because the side vector is normalised below.
    glm::vec3 tangent = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
    const glm::vec3 facing = flat ? normal : style.viewPosition - p;
    glm::vec3 side = glm::cross(facing, tangent);
    const float len2 = glm::dot(side, side);
    // Points that double back or look straight down the ribbon keep the previous side.
    side = len2 > 1e-12f ? side / std::sqrt(len2) : lastSide;
    lastSide = side;
    // No widths means 1 everywhere. A list shorter than the points repeats its last value: 3
    // widths for 5 points give the last two points widths[2]. Colours follow the same rule, with
    // white as the default.
    const float w = widths.empty() ? 1.0f : widths.size() == 1 ? widths[0] : widths[std::min(i, widths.size() - 1)];
    const glm::vec4 c = colors.empty()       ? glm::vec4(1.0f)
                        : colors.size() == 1 ? colors[0]
                                             : colors[std::min(i, colors.size() - 1)];
    const glm::vec3 half = side * (0.5f * w);
    // Even vertices lie on the uv.y = 0 edge and odd ones on the uv.y = 1 edge; the index loop
    // below relies on this order.
    s.vertices[2 * i] = {p - half, {along, 0.0f}, c};
    s.vertices[2 * i + 1] = {p + half, {along, 1.0f}, c};
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // For segment 1 with baseVertex 0, a is 2 and the triangles are 2, 3, 4 and 3, 5, 4. Both wind
    // the same way, so culling treats a segment as one surface.
    const std::uint32_t a = s.baseVertex + static_cast<std::uint32_t>(2 * i);
    std::uint32_t* out = &s.indices[6 * i];
    out[0] = a;
    out[1] = a + 1;
    out[2] = a + 2;
    out[3] = a + 1;
    out[4] = a + 3;
    out[5] = a + 2;
  }
}

// Returns a byte offset rather than a pointer, since the arena may move as it grows. Texts are
// stored without a separator, "abc" then "de" start at 0 and 3, so a text can be read back only
// with its count.
std::uint32_t RenderList::AppendChars(std::string_view text) {
  const auto first = static_cast<std::uint32_t>(chars.size());
  chars.append(text);
  return first;
}

WorldTextDraw& RenderList::AddWorldText(std::string_view text, const glm::mat4& model, float size,
                                        const glm::vec4& color, HAlign halign, VAlign valign) {
  WorldTextDraw& t = worldTexts.emplace_back();
  t.textFirst = AppendChars(text);
  // Counts bytes, not letters: an "é" encoded in two bytes adds 2.
  t.textCount = static_cast<std::uint32_t>(text.size());
  t.model = model;
  t.size = size;
  t.color = color;
  t.halign = halign;
  t.valign = valign;
  return t;
}

UIQuad& RenderList::AddUIQuad(const UIQuad& quad) { return uiQuads.emplace_back(quad); }

UIQuad& RenderList::AddUIRect(const glm::vec2& min, const glm::vec2& size, const glm::vec4& color,
                              UIShape shape, float cornerRadiusPx, int order) {
  UIQuad& q = uiQuads.emplace_back();
  // The quad is stored by its centre: min (10, 20) with size (100, 40) gives (60, 40).
  q.center = min + 0.5f * size;
  q.size = size;
  q.color = color;
  q.shape = shape;
  q.cornerRadiusPx = cornerRadiusPx;
  q.order = order;
  return q;
}

// Copies the text into the arena, so the caller's buffer may go away afterwards. Outline, clip,
// font, order and letter effects keep their defaults; set them through the returned reference
// before adding another UI text, which may move the vector.
UIText& RenderList::AddUIText(std::string_view text, const glm::vec2& position, float pixelSize,
                              const glm::vec4& color, HAlign halign, VAlign valign,
                              const glm::vec2& boxSize) {
  UIText& t = uiTexts.emplace_back();
  t.textFirst = AppendChars(text);
  t.textCount = static_cast<std::uint32_t>(text.size());
  t.position = position;
  t.boxSize = boxSize;
  t.pixelSize = pixelSize;
  t.color = color;
  t.halign = halign;
  t.valign = valign;
  return t;
}

// The new entries start with no offset and with alpha and scale 1, so letters the caller leaves
// alone look unchanged. The span is valid until the next call grows the arena. A second call for
// the same text points it at a new range, and the old entries stay unused until Clear.
std::span<LetterFx> RenderList::AddLetterFx(UIText& text, std::uint32_t count) {
  text.fxFirst = static_cast<std::uint32_t>(letterFx.size());
  text.fxCount = count;
  letterFx.resize(letterFx.size() + count);
  return std::span<LetterFx>(letterFx).subspan(text.fxFirst, count);
}

}  // namespace engine
