// Steps 1 and 3 of a frame: the draws culled and sorted into passes, the per-draw state (program,
// material, lights, culling, winding) and the main pass.
#include <algorithm>
#include <cstdint>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/MathUtil.h"
#include "engine/render/backend/GlRendererImpl.h"

namespace engine {

using namespace gles;

// Resets the cached GL state and works out the camera's values for the frame. The caches go to
// "unknown" first, because other code may have changed the context since the last frame, and a
// stale match would make Use, SetCull or SetFront skip a call that is needed. SortDraws relies on
// the frustum and point lights set here.
void GlRenderer::Impl::BeginFrame(const RenderList& list) {
  current = nullptr;
  cullState = -1;
  frontState = -1;

  glDisable(GL_SCISSOR_TEST);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);

  viewProj = list.camera.proj * list.camera.view;
  viewMirrored = glm::determinant(glm::mat3(list.camera.view)) < 0.0f;
  frustum = Frustum::FromViewProj(viewProj);
  // points is a fixed array, so lights past kMaxPointLights are dropped in list order.
  pointCount = std::min<int>(static_cast<int>(list.pointLights.size()), RenderList::kMaxPointLights);
  for (int i = 0; i < pointCount; ++i) points[i] = list.pointLights[static_cast<std::size_t>(i)];

  // Runs last because SetFrameUniforms uploads the viewProj computed above.
  for (const Program* p : {&mesh[0], &mesh[1], &meshGlow, &dyn[0], &dyn[1], &dynGlow})
    SetFrameUniforms(*p, list);
}

// Gives each visible draw one place in opaque, emissive or blended, and a second entry in glowing
// if it glows. Items hold indices into the list, so the same list must be passed to the later
// steps.
void GlRenderer::Impl::SortDraws(const RenderList& list) {
  const glm::vec3 eye = list.camera.position;
  opaque.clear();
  emissive.clear();
  blended.clear();
  glowing.clear();
  // A Lit material glows only through its emission, so a black emission keeps it out of the glow
  // pass even when glow is above zero.
  const auto glows = [](const MaterialParams& m) {
    return m.glow > 0.0f && (m.kind != MaterialKind::Lit || m.emission != glm::vec3(0.0f));
  };
  // Slots of unknown or culled meshes may keep values from an earlier frame. DrawMesh must
  // therefore only be given indices that come from the pass lists.
  placements.resize(list.meshes.size());
  for (std::uint32_t i = 0; i < list.meshes.size(); ++i) {
    const MeshDraw& d = list.meshes[i];
    const GpuMesh* gm = Lookup(d.mesh);
    if (!gm) continue;
    MeshPlacement& at = placements[i];
    const glm::mat3 basis(d.model);
    // The largest axis scale keeps the sphere around the whole mesh under uneven scaling: radius 2
    // with scales 1, 3 and 1 becomes 6.
    at.scale = math::MaxAxisScale(basis);
    at.centre = glm::vec3(d.model * glm::vec4(gm->boundsCenter, 1.0f));
    at.radius = gm->boundsRadius * at.scale;
    if (!frustum.Sees(at.centre, at.radius)) {
      ++stats.meshesCulled;
      continue;
    }
    at.mirrored = glm::determinant(basis) < 0.0f;
    at.lightMask = d.material.kind == MaterialKind::Lit ? LightMaskFor(at.centre, at.radius) : 0;
    const glm::vec3 p(d.model[3]);
    // Depth is measured to the model's origin, not its bounding sphere, and stays squared because
    // it is only compared.
    const DrawItem it{d.order, glm::dot(p - eye, p - eye), i, false};
    if (d.material.IsBlended()) blended.push_back(it);
    else if (d.material.kind == MaterialKind::Emissive) emissive.push_back(it);
    else opaque.push_back(it);
    if (glows(d.material)) glowing.push_back(it);
  }
  const std::size_t vcount = list.vertices.size();
  for (std::uint32_t i = 0; i < list.dynamics.size(); ++i) {
    const DynamicDraw& d = list.dynamics[i];
    if (d.indexCount == 0 || d.firstIndex + d.indexCount > list.indices.size()) continue;
    const std::uint32_t a = list.indices[d.firstIndex];
    const std::uint32_t b = list.indices[d.firstIndex + d.indexCount - 1];
    // These two vertices are read on the CPU just below, so they are checked here, ahead of the
    // scan of the whole index list.
    if (a >= vcount || b >= vcount) continue;
    // The midpoint of the first and last indexed vertices stands for the draw's position. With
    // firstIndex 6 and indexCount 6, those are the vertices named by indices 6 and 11.
    const glm::vec3 p = 0.5f * (list.vertices[a].position + list.vertices[b].position);
    const DrawItem it{d.order, glm::dot(p - eye, p - eye), i, true};
    // Soft shapes fade out through alpha, so they blend whatever the material says.
    const bool soft = d.shape != DynamicShape::Solid && d.material.kind != MaterialKind::Emissive;
    if (d.material.IsBlended() || soft) blended.push_back(it);
    else if (d.material.kind == MaterialKind::Emissive) emissive.push_back(it);
    else opaque.push_back(it);
    if (glows(d.material)) glowing.push_back(it);
  }
  // The caller's order outranks depth: order 0 at depth 100 comes before order 1 at depth 4. The
  // ties on dynamic and index matter because std::sort is not stable, and equal draws could
  // otherwise swap places between frames.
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
  // Nearest first lets the depth test reject hidden opaque pixels early. The other lists go
  // farthest first, emissive included, since SetBlend blends it too.
  std::sort(opaque.begin(), opaque.end(), frontToBack);
  std::sort(emissive.begin(), emissive.end(), backToFront);
  std::sort(blended.begin(), blended.end(), backToFront);
  std::sort(glowing.begin(), glowing.end(), backToFront);

  // Indices that point past the vertex arena would read out of bounds on the GPU; such a list
  // is a caller bug, so its per-frame geometry is dropped rather than drawn.
  bool dynamicOk = true;
  // The loop above checked only the first and last index of each draw, so one in the middle can
  // still be out of range. One bad index drops the dynamic draws from every pass, while mesh draws
  // stay.
  for (std::uint32_t idx : list.indices)
    if (idx >= vcount) {
      dynamicOk = false;
      break;
    }
  if (!dynamicOk) {
    const auto isDyn = [](const DrawItem& it) { return it.dynamic; };
    opaque.erase(std::remove_if(opaque.begin(), opaque.end(), isDyn), opaque.end());
    emissive.erase(std::remove_if(emissive.begin(), emissive.end(), isDyn), emissive.end());
    blended.erase(std::remove_if(blended.begin(), blended.end(), isDyn), blended.end());
    glowing.erase(std::remove_if(glowing.begin(), glowing.end(), isDyn), glowing.end());
  } else if (!list.indices.empty()) {
    // The index buffer binding is part of the vertex array's state, so dynVao must be bound before
    // the index upload, or the data would go to another array's buffer.
    glBindVertexArray(dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    Upload(GL_ARRAY_BUFFER, dynVboBytes, list.vertices.data(),
           static_cast<GLsizeiptr>(vcount * sizeof(DynamicVertex)));
    Upload(GL_ELEMENT_ARRAY_BUFFER, dynIboBytes, list.indices.data(),
           static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)));
  }
}

void GlRenderer::Impl::MainPass(const RenderList& list) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  // glClear obeys the colour and depth masks, so both must be open before it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  const glm::vec4& cc = list.camera.clearColor;
  glClearColor(cc.r, cc.g, cc.b, cc.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The target keeps the clear alpha: blended draws must not punch holes into a window.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

  // Opaque, then emissive (both write depth), then blended back to front without writing depth.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // A software rasteriser's threads start on the frame only when it is flushed, and until the
  // composite needs the result they would sit idle while this thread sets up every draw. Handing
  // them the first big share of the opaque draws (the ground, mostly) lets them fill it while
  // the rest is set up. Once only: each hand-over wakes all of them. A GPU needs no such help,
  // and a tiled one would pay for the split.
  const int mainPassStart = stats.triangles;
  bool handedOver = !softwareRaster;
  for (const std::vector<DrawItem>* pass : {&opaque, &emissive})
    for (const DrawItem& it : *pass) {
      SetBlend(MaterialOf(it, list), false);
      DrawScene(it, list, false);
      if (!handedOver && stats.triangles - mainPassStart >= kEarlyFlushTriangles) {
        glFlush();
        handedOver = true;
      }
    }
  // Blended draws are still hidden by nearer solid ones, but must not hide each other or the world
  // text that follows.
  glDepthMask(GL_FALSE);
  for (const DrawItem& it : blended) {
    SetBlend(MaterialOf(it, list), true);
    DrawScene(it, list, false);
  }

  DrawWorldText(list);
  glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::EndFrame() {
  // Leave a predictable state for whoever draws next.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Compares addresses, so a program bound by any other route would leave current out of date.
void GlRenderer::Impl::Use(const Program& p) {
  if (current != &p) {
    glUseProgram(p.id);
    current = &p;
  }
}

void GlRenderer::Impl::SetFront(bool clockwise) {
  const int want = clockwise ? 1 : 0;
  if (frontState == want) return;
  frontState = want;
  glFrontFace(clockwise ? GL_CW : GL_CCW);
}

void GlRenderer::Impl::SetCull(bool doubleSided) {
  const int want = doubleSided ? 0 : 1;
  if (cullState == want) return;
  cullState = want;
  if (want) glEnable(GL_CULL_FACE);
  else glDisable(GL_CULL_FACE);
}

// Uniforms stay with their program, so once per frame is enough for these. Use comes first because
// glUniform calls write to the bound program.
void GlRenderer::Impl::SetFrameUniforms(const Program& p, const RenderList& list) {
  Use(p);
  glUniformMatrix4fv(p.u[kViewProj], 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(p.u[kCamPos], 1, glm::value_ptr(list.camera.position));
  glm::vec3 dir = list.light.direction;
  // Normalising a zero vector would give NaN, so a light without a direction shines straight down.
  dir = glm::dot(dir, dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0, -1, 0);
  glUniform3fv(p.u[kLightDir], 1, glm::value_ptr(dir));
  glUniform3fv(p.u[kLightColor], 1, glm::value_ptr(list.light.color));
  glUniform3fv(p.u[kAmbient], 1, glm::value_ptr(list.light.ambient));
  glUniform3fv(p.u[kFogColor], 1, glm::value_ptr(list.fog.color));
  glUniform1f(p.u[kTime], list.time);
  glUniform1i(p.u[kPointCount], 0);
  // A mask of 0 matches the zero count just uploaded. DrawDynamic never calls SetLights, so its
  // programs keep no point lights.
  p.lightMask = 0;
  p.materialSet = false;
  p.shape = -1;
}

// The point lights that reach a sphere: the lighting loop runs per vertex, and most stones
// are touched by one light or none.
int GlRenderer::Impl::LightMaskFor(const glm::vec3& centre, float radius) const {
  int mask = 0;
  for (int i = 0; i < pointCount; ++i) {
    const float reach = radius + points[i].range;
    const glm::vec3 d = points[i].position - centre;
    // Squares avoid a root: radius 1 and range 4 reach 5, so a light offset by (3, 4, 0) just
    // counts, 25 against 25. Bit i stands for points[i], so kMaxPointLights must stay below 32.
    if (glm::dot(d, d) <= reach * reach) mask |= 1 << i;
  }
  return mask;
}

// Packs the chosen lights to the front of the arrays: mask 5 puts lights 0 and 2 in slots 0 and 1
// and uploads a count of 2.
void GlRenderer::Impl::SetLights(const Program& p, int mask) {
  if (mask == p.lightMask) return;
  p.lightMask = mask;
  int count = 0;
  float pos[RenderList::kMaxPointLights * 4];
  float col[RenderList::kMaxPointLights * 3];
  for (int i = 0; i < pointCount; ++i) {
    if (!(mask & (1 << i))) continue;
    const PointLightDraw& l = points[i];
    // The floor prevents a division by zero below. A range of 4 is sent as 0.0625.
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

void GlRenderer::Impl::SetMaterial(const Program& p, const MaterialParams& m, const Fog& fog) {
  // Fog is not part of this comparison, so it must stay the same for the whole frame;
  // SetFrameUniforms clears the cache for the next one.
  if (p.materialSet && p.material == m) return;
  p.materialSet = true;
  p.material = m;
  glUniform4fv(p.u[kColor], 1, glm::value_ptr(m.color));
  glUniform3fv(p.u[kEmission], 1, glm::value_ptr(m.emission));
  glUniform1f(p.u[kLit], m.kind == MaterialKind::Lit ? 1.0f : 0.0f);
  glUniform1f(p.u[kMolten], m.molten);
  glUniform1f(p.u[kGlow], m.glow);
  glUniform1f(p.u[kGlowFromColor], m.kind == MaterialKind::Lit ? 0.0f : 1.0f);
  // Sends the inverse of the fog's length: start 20 and end 60 give 0.025. The floor covers an end
  // at or before the start.
  const float range = std::max(fog.end - fog.start, 1e-3f);
  glUniform4f(p.u[kFog], fog.start, 1.0f / range, fog.enabled ? 1.0f : 0.0f,
              m.kind == MaterialKind::Additive ? 1.0f : 0.0f);
}

void GlRenderer::Impl::SetBlend(const MaterialParams& m, bool alpha) {
  if (m.kind == MaterialKind::Additive) {
    glEnable(GL_BLEND);
    // Adds the source scaled by its alpha: 0.8 at alpha 0.5 over 0.3 gives 0.7, where the normal
    // blend below gives 0.55. In both, the factors zero and one leave the target's alpha
    // unchanged.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  } else if (alpha || m.IsBlended() || m.kind == MaterialKind::Emissive) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  } else {
    glDisable(GL_BLEND);
  }
}

void GlRenderer::Impl::DrawElements(GLsizei firstIndex, GLsizei count) {
  // With an index buffer bound, the pointer argument is a byte offset: index 768 starts at byte
  // 3072.
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * sizeof(std::uint32_t)));
  stats.triangles += count / 3;
  ++stats.drawCalls;
}

void GlRenderer::Impl::DrawMesh(std::uint32_t index, const RenderList& list, const Program& p) {
  const MeshDraw& d = list.meshes[index];
  GpuMesh* m = Lookup(d.mesh);
  if (!m) return;
  const MeshPlacement& at = placements[index];
  Use(p);
  SetMaterial(p, d.material, list.fog);
  glUniformMatrix4fv(p.u[kModel], 1, GL_FALSE, glm::value_ptr(d.model));
  // The inverse transpose keeps normals perpendicular to the surface when the model is scaled
  // unevenly.
  const glm::mat3 nm = glm::inverseTranspose(glm::mat3(d.model));
  glUniformMatrix3fv(p.u[kNormalMat], 1, GL_FALSE, glm::value_ptr(nm));
  if (d.material.kind == MaterialKind::Lit && &p != &meshGlow) SetLights(p, at.lightMask);
  SetCull(d.material.doubleSided);
  // Two mirrorings cancel out, so the front face turns clockwise only when exactly one of view and
  // model mirrors.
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
    // Neighbouring visible chunks merge into one call. With four chunks of 768 indices and the
    // third hidden, the calls are 1536 indices from 0 and 768 from 2304.
    for (const MeshChunk& c : m->chunks) {
      if (frustum.Sees(glm::vec3(d.model * glm::vec4(c.centre, 1.0f)), c.radius * at.scale)) {
        if (runCount == 0) runFirst = c.firstIndex;
        runCount += c.indexCount;
      } else if (runCount > 0) {
        DrawElements(runFirst, runCount);
        runCount = 0;
      }
    }
    // A run that reaches the last chunk has no hidden chunk after it to end it, so it is drawn
    // here.
    if (runCount > 0) DrawElements(runFirst, runCount);
  }
}

void GlRenderer::Impl::DrawDynamic(const DynamicDraw& d, const Program& p, const Fog& fog) {
  if (d.indexCount == 0) return;
  Use(p);
  SetMaterial(p, d.material, fog);
  const int shape = static_cast<int>(d.shape);
  if (p.shape != shape) {
    p.shape = shape;
    glUniform1i(p.u[kShape], shape);
  }
  // Culling is off for dynamic geometry, so its winding does not matter and SetFront is not
  // needed.
  SetCull(true);
  glBindVertexArray(dynVao);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(d.firstIndex) *
                                               sizeof(std::uint32_t)));
  stats.triangles += static_cast<int>(d.indexCount / 3);
  ++stats.drawCalls;
}

// The index counts into dynamics or meshes depending on the flag, so the two must always be read
// together.
const MaterialParams&GlRenderer::Impl::MaterialOf(const DrawItem& it, const RenderList& list) const {
  return it.dynamic ? list.dynamics[it.index].material : list.meshes[it.index].material;
}

void GlRenderer::Impl::DrawScene(const DrawItem& it, const RenderList& list, bool glowPass) {
  if (it.dynamic) {
    const DynamicDraw& d = list.dynamics[it.index];
    // Entry 1 of the program pair serves molten materials and entry 0 the rest; the glow pass has
    // a single program for both.
    DrawDynamic(d, glowPass ? dynGlow : dyn[d.material.molten > 0.0f ? 1 : 0], list.fog);
  } else {
    const MeshDraw& d = list.meshes[it.index];
    DrawMesh(it.index, list, glowPass ? meshGlow : mesh[d.material.molten > 0.0f ? 1 : 0]);
  }
}

}  // namespace engine
