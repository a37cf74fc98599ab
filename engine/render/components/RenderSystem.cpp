// Filling the back end's draw list from the render components; the null and GL back ends.
#include "engine/render/components/RenderSystem.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/backend/GlRenderer.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Lighting.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/core/Application.h"
#include "engine/core/MathUtil.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/SkinnedMeshRenderer.h"
#include "engine/render/components/WorldText.h"

namespace engine {

// ---- back ends -------------------------------------------------------------------------------

namespace {
// Returns true when the data cannot be drawn and puts the reason in `why`, which stays untouched
// on success. Normals, uvs and colours are optional: each may be empty or must match the positions
// one for one.
bool MeshDataProblem(const MeshData& d, std::string& why) {
  const size_t n = d.positions.size();
  auto stream = [&](size_t size, const char* name) {
    if (size != 0 && size != n) {
      why = std::string(name) + " has " + std::to_string(size) + " entries for " + std::to_string(n) + " positions";
      return true;
    }
    return false;
  };
  if (n == 0) {
    why = "no positions";
    return true;
  }
  if (stream(d.normals.size(), "normals") || stream(d.uvs.size(), "uvs") || stream(d.colors.size(), "colors")) return true;
  // Without indices the positions themselves are read three at a time. Four positions with six
  // indices pass, while four positions alone fail because 4 % 3 is 1.
  const size_t count = d.indices.empty() ? n : d.indices.size();
  if (count % 3 != 0) {
    why = "not whole triangles";
    return true;
  }
  for (std::uint32_t i : d.indices)
    if (i >= n) {
      why = "index " + std::to_string(i) + " out of range";
      return true;
    }
  return false;
}
// Expects data that MeshDataProblem has accepted, so the division by 3 leaves no remainder.
int TrianglesOf(const MeshData& d) {
  return static_cast<int>((d.indices.empty() ? d.positions.size() : d.indices.size()) / 3);
}
}  // namespace

MeshId NullRenderBackend::CreateMesh(const MeshData& data) {
  std::string why;
  if (MeshDataProblem(data, why)) {
    Log::Error("mesh rejected: " + why);
    return kNoMesh;
  }
  // Taken after the check, so a rejected mesh uses up no id.
  const MeshId id = next_++;
  triangles_[id] = TrianglesOf(data);
  ++counts_.meshesCreated;
  counts_.liveMeshes = static_cast<int>(triangles_.size());
  return id;
}

bool NullRenderBackend::UpdateMesh(MeshId id, const MeshData& data) {
  auto it = triangles_.find(id);
  std::string why;
  // An unknown id fails without a log line. Rejected data is logged and leaves the old triangle
  // count in place. Upload answers either failure by destroying the mesh and creating it anew.
  if (it == triangles_.end()) return false;
  if (MeshDataProblem(data, why)) {
    Log::Error("mesh update rejected: " + why);
    return false;
  }
  it->second = TrianglesOf(data);
  ++counts_.meshesUpdated;
  return true;
}

void NullRenderBackend::DestroyMesh(MeshId id) {
  // erase returns how many entries it removed, so destroying an id that is not in the table does
  // not change the destroyed count.
  if (triangles_.erase(id)) ++counts_.meshesDestroyed;
  counts_.liveMeshes = static_cast<int>(triangles_.size());
}

// The frame count adds up over calls, while the draw figures are overwritten and describe the
// latest list alone. A draw whose id is not in the table still counts as a draw but adds no
// triangles.
void NullRenderBackend::Render(const RenderList& list) {
  ++counts_.frames;
  counts_.meshDraws = static_cast<int>(list.meshes.size());
  counts_.triangles = 0;
  for (const MeshDraw& d : list.meshes)
    if (auto it = triangles_.find(d.mesh); it != triangles_.end()) counts_.triangles += it->second;
  counts_.dynamicDraws = static_cast<int>(list.dynamics.size());
  counts_.dynamicVertices = static_cast<int>(list.vertices.size());
  counts_.worldTexts = static_cast<int>(list.worldTexts.size());
}

MeshId GlRenderBackend::CreateMesh(const MeshData& data) { return renderer_->CreateMesh(data); }
bool GlRenderBackend::UpdateMesh(MeshId id, const MeshData& data) { return renderer_->UpdateMesh(id, data); }
void GlRenderBackend::DestroyMesh(MeshId id) { renderer_->DestroyMesh(id); }
void GlRenderBackend::Render(const RenderList& list) { renderer_->Render(list); }

// ---- materials -------------------------------------------------------------------------------

MaterialParams MaterialParamsOf(const Material* m) {
  MaterialParams p;
  // A null material yields the defaults of MaterialParams. EffectParams catches null before
  // calling here because effects need Unlit instead.
  if (!m) return p;
  switch (m->kind) {
    case Material::Kind::Lit: p.kind = MaterialKind::Lit; break;
    case Material::Kind::Unlit: p.kind = MaterialKind::Unlit; break;
    case Material::Kind::Emissive: p.kind = MaterialKind::Emissive; break;
    case Material::Kind::Additive: p.kind = MaterialKind::Additive; break;
  }
  p.color = m->color;
  p.emission = m->emission;
  p.glow = m->ClampedGlow();
  // Clamped to 0..1 like the glow above, so an asset value of 1.7 arrives as 1.
  p.molten = m->molten < 0 ? 0 : (m->molten > 1 ? 1 : m->molten);
  p.doubleSided = m->doubleSided;
  // Passes the flag alone, not IsTransparent(). The other two reasons to blend, an alpha below 1
  // and the Additive kind, travel in p.color and p.kind.
  p.transparent = m->transparent;
  return p;
}

namespace {
// Effects with no material of their own show their colours as they are.
MaterialParams EffectParams(const Material* m) {
  if (m) return MaterialParamsOf(m);
  MaterialParams p;
  p.kind = MaterialKind::Unlit;
  return p;
}
// Packs the index into the high 32 bits and the generation into the low 32, so index 3 with
// generation 2 gives 0x0000000300000002. The same index under another generation is a different
// key, which keeps a new renderer from taking over an old one's slot in morphed_.
std::uint64_t HandleKey(const Object& o) {
  return (static_cast<std::uint64_t>(o.HandleIndex()) << 32) | o.HandleGeneration();
}
}  // namespace

// ---- the render system -----------------------------------------------------------------------

void ToMeshData(const Mesh& mesh, MeshData& out) {
  out.positions.assign(mesh.positions.begin(), mesh.positions.end());
  out.normals.assign(mesh.normals.begin(), mesh.normals.end());
  out.uvs.assign(mesh.uvs.begin(), mesh.uvs.end());
  out.colors.assign(mesh.colors.begin(), mesh.colors.end());
  out.indices.assign(mesh.indices.begin(), mesh.indices.end());
}

void RenderSystem::SetBackend(RenderBackend* backend) {
  if (backend == backend_) return;
  // Mesh ids mean something only to the back end that issued them, so both maps are forgotten
  // here. Nothing is destroyed on the old back end; ReleaseMeshes does that and has to run before
  // the switch.
  library_.clear();
  morphed_.clear();
  backend_ = backend;
}

// Brings the back end's copy of `mesh` up to date and returns its id, or kNoMesh if the back end
// refused it. `fresh` means the slot was just inserted: its revision says nothing yet and must not
// be compared.
MeshId RenderSystem::Upload(Uploaded& slot, const Mesh& mesh, bool fresh) {
  // Marked before the early return below; otherwise a morphed mesh that did not change this frame
  // would be released at the end of Build.
  slot.seen = frame_;
  // This also returns a stored kNoMesh, so a refused mesh is not tried and logged again every
  // frame, but only once its revision changes.
  if (!fresh && slot.revision == mesh.revision) return slot.id;
  ToMeshData(mesh, data_);
  if (fresh || slot.id == kNoMesh) {
    slot.id = Backend().CreateMesh(data_);
  } else if (!Backend().UpdateMesh(slot.id, data_)) {
    Backend().DestroyMesh(slot.id);
    slot.id = Backend().CreateMesh(data_);
  }
  slot.revision = mesh.revision;
  return slot.id;
}

namespace {
// Below this radius on screen, in pixels, a mesh with a coarser version is drawn with that one:
// at that size its facets do not show, and every triangle costs a software rasteriser the same
// whatever its size; far stones are most of a level's triangles.
constexpr float kCoarserBelowPixels = 14.0f;

// Radius of a box's bounding sphere on screen in pixels; large for anything the camera is
// inside of or that lies behind it.
float ScreenRadius(const BoundingBox& local, const glm::mat4& model, const RenderCamera& camera,
                   const glm::vec3& camPos, const glm::vec3& camForward) {
  const glm::vec3 centre(model * glm::vec4(local.Center(), 1.0f));
  // Half the box's diagonal, scaled by the largest axis so that uneven scaling cannot make the
  // sphere too small.
  const float radius = 0.5f * glm::length(local.Size()) * math::MaxAxisScale(glm::mat3(model));
  const float depth = glm::dot(centre - camPos, camForward);
  // Also keeps the division below away from zero and negative depths.
  if (depth <= radius) return 1e9f;
  // proj[1][1] is the cotangent of half the vertical field of view, about 1.732 at 60 degrees. A
  // radius of 0.5 at depth 40 on a 1080 pixel high screen gives about 11.7 pixels, which selects
  // the coarser mesh; at depth 30 it is about 15.6 and the full mesh stays.
  return 0.5f * radius * std::abs(camera.proj[1][1]) / depth * static_cast<float>(Screen::Height());
}
}  // namespace

void RenderSystem::Build(const World& world, RenderList& out) {
  // Advanced before any Upload, since slots stamped with an older number count as unused in the
  // sweep at the end.
  ++frame_;
  out.Clear();
  out.time = Time::GameTime();
  glm::vec3 camRight(1, 0, 0), camUp(0, 1, 0), camForward(0, 0, 1), camPos(0.0f);
  if (const Camera* cam = Camera::Main(); cam && cam->IsActiveAndEnabled()) {
    out.camera.view = cam->View();
    out.camera.proj = cam->Projection();
    // Includes the shake, so ribbons, lights and mesh detail are worked out from the same point as
    // the view matrix.
    camPos = cam->ViewPosition();
    out.camera.position = camPos;
    out.camera.clearColor = cam->clearColor;
    const glm::quat rot = cam->GetTransform().Rotation();
    camRight = rot * glm::vec3(1, 0, 0);
    camUp = rot * glm::vec3(0, 1, 0);
    camForward = rot * glm::vec3(0, 0, 1);
  } else {
    out.camera = RenderCamera{};
  }
  // Has to follow the camera block: ApplyDefaults takes the fog colour from the camera's clear
  // colour, and ApplyTo may replace that clear colour.
  if (const SceneLighting* lighting = SceneLighting::Find(world)) lighting->ApplyTo(out);
  else SceneLighting::ApplyDefaults(out);
  GatherLights(world, out, camPos, camForward);

  renderers_.clear();
  world.FindComponents<Renderer>(renderers_);
  for (Renderer* r : renderers_) {
    if (!r->IsActiveAndEnabled()) continue;
    const Transform& tr = r->GetTransform();
    if (auto* m = dynamic_cast<const MeshRenderer*>(r)) {
      const Mesh* mesh = m->GetMesh();
      if (!mesh) continue;
      if (const Mesh* coarser = m->GetCoarserMesh();
          coarser && ScreenRadius(mesh->bounds, tr.LocalToWorld(), out.camera, camPos, camForward) < kCoarserBelowPixels)
        mesh = coarser;
      // Keyed by the mesh's address, so renderers that name the same mesh share one upload. The
      // full and the coarser version have separate slots, and both stay uploaded when the choice
      // flips.
      auto [it, fresh] = library_.try_emplace(mesh);
      const MeshId id = Upload(it->second, *mesh, fresh);
      if (id != kNoMesh) out.AddMesh(id, tr.LocalToWorld(), MaterialParamsOf(r->GetMaterial()), r->sortingOrder);
    } else if (auto* s = dynamic_cast<const SkinnedMeshRenderer*>(r)) {
      if (!s->GetMesh()) continue;
      const Mesh& morphed = s->Morphed();
      // The morphed shape belongs to one renderer, so the key is its handle rather than a shared
      // mesh.
      auto [it, fresh] = morphed_.try_emplace(HandleKey(*s));
      const MeshId id = Upload(it->second, morphed, fresh);
      if (id != kNoMesh) out.AddMesh(id, tr.LocalToWorld(), MaterialParamsOf(r->GetMaterial()), r->sortingOrder);
    } else if (auto* l = dynamic_cast<const LineRenderer*>(r)) {
      if (l->PositionCount() < 2) continue;
      // These vectors are refilled for each line, so the ribbon must be added before the next line
      // is read.
      l->WorldPoints(points_, widths_, colors_);
      RibbonStyle style;
      style.material = EffectParams(r->GetMaterial());
      style.order = r->sortingOrder;
      style.viewPosition = camPos;
      // View alignment sets no plane normal and leaves the style's default.
      if (l->alignment == LineRenderer::Alignment::TransformZ) style.planeNormal = tr.Forward();
      else if (l->alignment == LineRenderer::Alignment::TransformY) style.planeNormal = tr.Up();
      out.AddRibbon(points_, widths_, colors_, style);
    } else if (auto* p = dynamic_cast<const ParticleSystem*>(r)) {
      if (p->ParticleCount() == 0) continue;
      const MaterialParams params = EffectParams(r->GetMaterial());
      const bool local = p->simulationSpace == ParticleSystem::Space::Local;
      const glm::mat4 toWorld = local ? tr.LocalToWorld() : glm::mat4(1.0f);
      // One block for the whole system: four corners a particle, facing the camera.
      const auto n = static_cast<std::uint32_t>(p->ParticleCount());
      // Ten particles reserve 40 vertices and 60 indices; the loop below must fill them all.
      RenderList::DynamicSpan span = out.AddDynamic(4 * n, 6 * n, params, DynamicShape::SoftDisc, r->sortingOrder);
      std::uint32_t k = 0;
      for (const ParticleSystem::Particle& q : p->Particles()) {
        const glm::vec3 at = local ? glm::vec3(toWorld * glm::vec4(q.position, 1.0f)) : q.position;
        // Only the centre goes through toWorld, so the object's scale moves local particles apart
        // but does not enlarge them.
        const glm::vec3 dr = camRight * (0.5f * q.size), du = camUp * (0.5f * q.size);
        DynamicVertex* v = &span.vertices[4 * k];
        v[0] = {at - dr - du, {0.0f, 0.0f}, q.color};
        v[1] = {at + dr - du, {1.0f, 0.0f}, q.color};
        v[2] = {at + dr + du, {1.0f, 1.0f}, q.color};
        v[3] = {at - dr + du, {0.0f, 1.0f}, q.color};
        // Indices count from the start of the list's shared vertices. With baseVertex 100,
        // particle 2 starts at 108 and its triangles are 108, 109, 110 and 108, 110, 111.
        const std::uint32_t b = span.baseVertex + 4 * k;
        std::uint32_t* ix = &span.indices[6 * k];
        ix[0] = b;
        ix[1] = b + 1;
        ix[2] = b + 2;
        ix[3] = b;
        ix[4] = b + 2;
        ix[5] = b + 3;
        ++k;
      }
    } else if (auto* t = dynamic_cast<const WorldText*>(r)) {
      if (t->text.empty()) continue;
      const int anchor = static_cast<int>(t->anchor);
      // Anchors are numbered row by row from the top left: 5 is column 2, row 1, the middle of the
      // right side.
      const int column = anchor % 3, row = anchor / 3;
      const int align = static_cast<int>(t->alignment);
      // The back end places the block by its line alignment; move it so the anchor lands on the
      // object instead (exact when both name the same side, else by the nominal advance).
      const float shift = (static_cast<float>(align) - static_cast<float>(column)) * 0.5f * t->BlockSize().x;
      // Left-aligned text with a right anchor gets (0 - 2) * 0.5 = -1 block width, which brings
      // its right edge onto the object. The translation is applied in the local frame, so it
      // follows the object's rotation and scale.
      const glm::mat4 model = glm::translate(tr.LocalToWorld(), glm::vec3(shift, 0.0f, 0.0f));
      const HAlign h = align == 0 ? HAlign::Left : (align == 1 ? HAlign::Center : HAlign::Right);
      const VAlign v = row == 0 ? VAlign::Top : (row == 1 ? VAlign::Middle : VAlign::Bottom);
      WorldTextDraw& d = out.AddWorldText(t->text, model, t->size, t->color, h, v);
      d.order = r->sortingOrder;
    }
  }
  // Morphed meshes of renderers that are gone (or drew nothing this frame) are released.
  for (auto it = morphed_.begin(); it != morphed_.end();) {
    if (it->second.seen != frame_) {
      if (it->second.id != kNoMesh) Backend().DestroyMesh(it->second.id);
      // erase returns the next entry, so the iterator advances by hand only in the other branch.
      it = morphed_.erase(it);
    } else {
      ++it;
    }
  }
}

void RenderSystem::GatherLights(const World& world, RenderList& out, const glm::vec3& camPos,
                                const glm::vec3& camForward) {
  pointLights_.clear();
  world.FindComponents<PointLight>(pointLights_);
  candidates_.clear();
  // Where the player looks: the ground point in the middle of the view (or a point ahead when
  // the camera looks level). Lights nearest to it win when there are more than the renderer takes.
  glm::vec3 focus = camPos + camForward * 15.0f;
  // Solves camPos.y + s * camForward.y = 0 for the ground plane y = 0: from height 10 with a
  // forward y of -0.5, s is 20. The threshold keeps s from growing without bound as the view nears
  // level.
  if (camForward.y < -0.05f) focus = camPos + camForward * (-camPos.y / camForward.y);
  const float t = out.time;
  for (const PointLight* l : pointLights_) {
    // Lights that would add nothing are dropped here, so they cannot take one of the limited
    // places.
    if (!l->IsActiveAndEnabled() || l->range <= 0.0f || l->intensity <= 0.0f) continue;
    PointLightDraw d;
    d.position = l->WorldPosition();
    d.color = l->ColorAt(t);
    d.range = l->range;
    const glm::vec3 off = d.position - focus;
    // Squared distance less squared range, so a wide light can beat a nearer small one: distance
    // 10 with range 8 scores 36, distance 7 with range 2 scores 45, and the lower score wins.
    candidates_.push_back({glm::dot(off, off) - d.range * d.range, d});
  }
  const std::size_t keep = std::min<std::size_t>(candidates_.size(), RenderList::kMaxPointLights);
  // Puts just the first `keep` entries in order and leaves the rest unsorted, which is enough for
  // the copy below.
  std::partial_sort(candidates_.begin(), candidates_.begin() + static_cast<std::ptrdiff_t>(keep), candidates_.end(),
                    [](const LightCandidate& a, const LightCandidate& b) { return a.score < b.score; });
  for (std::size_t i = 0; i < keep; ++i) out.pointLights.push_back(candidates_[i].light);
}

void RenderSystem::OnRender(World& world) {
  Build(world, list_);
  Backend().Render(list_);
}

// Needs the back end that created the meshes to be still in place. Afterwards the maps are empty,
// so a later Build finds each slot fresh and uploads it again.
void RenderSystem::ReleaseMeshes() {
  for (auto& [mesh, slot] : library_)
    if (slot.id != kNoMesh) Backend().DestroyMesh(slot.id);
  for (auto& [key, slot] : morphed_)
    if (slot.id != kNoMesh) Backend().DestroyMesh(slot.id);
  library_.clear();
  morphed_.clear();
}

}  // namespace engine
