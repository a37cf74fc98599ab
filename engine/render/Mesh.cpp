// Mesh helpers (bounds, normals, validation) and the cache of named meshes.
#include "engine/render/Mesh.h"

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/MeshProcedural.h"

namespace engine {

// Expects an affine matrix, since the resulting w is dropped without a divide. Under rotation the
// result can be larger than the tightest box around the contents.
BoundingBox BoundingBox::Transformed(const glm::mat4& m) const {
  BoundingBox out;
  // An empty box holds inverted float limits as corners, so carrying them through `m` would give a
  // meaningless box.
  if (IsEmpty()) return out;
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks min or max on one axis: i = 5 (binary 101) is max.x, min.y, max.z.
    const glm::vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    out.Encapsulate(glm::vec3(m * glm::vec4(corner, 1.0f)));
  }
  return out;
}

void Mesh::RecalculateBounds() {
  // Starting from an empty box lets the bounds shrink as well as grow; a mesh without positions
  // keeps empty bounds.
  bounds = BoundingBox{};
  for (const glm::vec3& p : positions) bounds.Encapsulate(p);
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), glm::vec3(0.0f));
  // Written as t + 2 < size so an empty list cannot wrap the unsigned arithmetic; one or two
  // leftover indices are ignored.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // The cross product's length is twice the area, so larger faces weigh more.
    const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (glm::vec3& n : normals) {
    const float len = glm::length(n);
    // A vertex touched only by zero-area faces (a pinched tip) gets up as its normal.
    n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
  }
}

bool Mesh::Validate(std::string* why) const {
  auto fail = [&](std::string text) {
    if (why) *why = name + ": " + std::move(text);
    return false;
  };
  // The array sizes are compared first because the vertex loop below indexes `normals` by position
  // number.
  const size_t n = positions.size();
  if (normals.size() != n) return fail("normals " + std::to_string(normals.size()) + " for " + std::to_string(n) + " vertices");
  if (!uvs.empty() && uvs.size() != n) return fail("uvs do not match the vertex count");
  if (!colors.empty() && colors.size() != n) return fail("colors do not match the vertex count");
  if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= n) return fail("index " + std::to_string(i) + " = " + std::to_string(indices[i]) + " out of range");
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z))
      return fail("vertex " + std::to_string(i) + " is not finite");
    const float len = glm::length(normals[i]);
    if (std::abs(len - 1.0f) > 1e-3f) return fail("normal " + std::to_string(i) + " has length " + std::to_string(len));
    // The small slack absorbs float rounding in the bounds. Bounds left stale after vertices move
    // outward by more than this fail here.
    if (!bounds.Contains(positions[i], 1e-4f)) return fail("vertex " + std::to_string(i) + " lies outside the bounds");
  }
  for (const BlendShape& s : blendShapes) {
    if (s.deltaPositions.size() != n) return fail("blend shape '" + s.name + "' has the wrong number of position deltas");
    if (!s.deltaNormals.empty() && s.deltaNormals.size() != n)
      return fail("blend shape '" + s.name + "' has the wrong number of normal deltas");
  }
  return true;
}

namespace {
// `is_transparent`, together with std::equal_to<>, lets the maps be searched by string_view
// without building a std::string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Meshes live until the program ends: renderers keep raw pointers to them.
struct Library {
  std::mutex mutex;
  std::unordered_map<std::string, std::unique_ptr<Mesh>, NameHash, std::equal_to<>> meshes;
  // Only the key matters; the bool is never read. RegisterMesh removes a name from here.
  std::unordered_map<std::string, bool, NameHash, std::equal_to<>> failed;  // reported once
};
Library& Lib() {
  static Library* lib = new Library();  // never destroyed: pointers stay valid during exit
  return *lib;
}
}  // namespace

// The cache key is the exact text, so "rock" and "rock:detail=1" are separate entries even where
// the shape is the same.
const Mesh* ProceduralMesh(std::string_view name) {
  Library& lib = Lib();
  // Held through the build, so two threads asking for one name build it once. A builder must not
  // call ProceduralMesh or RegisterMesh, as this mutex is not recursive.
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (auto it = lib.meshes.find(name); it != lib.meshes.end()) return it->second.get();
  if (lib.failed.find(name) != lib.failed.end()) return nullptr;

  meshgen::MeshParams params;
  std::string error;
  const bool parsed = params.Parse(name, &error);
  meshgen::BuildFn build = meshgen::FindBuilder(params.Base());
  if (!build) {
    Log::Error("no mesh named '" + std::string(name) + "'");
    lib.failed.emplace(std::string(name), true);
    return nullptr;
  }
  // A parse error is only a warning: the mesh is still built from `params` and cached, so later
  // requests do not warn again.
  if (!parsed) Log::Warn("mesh '" + std::string(name) + "': " + error);
  auto mesh = std::make_unique<Mesh>(build(params));
  // Asked only after the build, because the builder is what reads the parameters.
  for (const std::string& key : params.UnusedKeys())
    Log::Warn("mesh '" + std::string(name) + "': unknown parameter '" + key + "' ignored");
  mesh->name = std::string(name);
  mesh->RecalculateBounds();
  const Mesh* out = mesh.get();
  lib.meshes.emplace(std::string(name), std::move(mesh));
  return out;
}

namespace {
// Procedural meshes built at several levels of detail, with their default and lowest level.
struct DetailRange {
  std::string_view base;
  int byDefault, lowest;
};
constexpr DetailRange kDetailed[] = {{"rock", 1, 0}, {"blob", 3, 1}};
}  // namespace

// Works from the mesh's name alone, not its triangles. "blob" has no detail key, so it counts as 3
// and yields "blob:detail=2"; repeated calls step down until the lowest level returns nullptr.
const Mesh* CoarserMesh(const Mesh& mesh) {
  meshgen::MeshParams params;
  if (!params.Parse(mesh.name, nullptr)) return nullptr;
  for (const DetailRange& d : kDetailed) {
    if (params.Base() != d.base) continue;
    const int detail = params.Integer("detail", d.byDefault, d.lowest, 8);
    if (detail <= d.lowest) return nullptr;
    // The same keys with the detail one step lower; an existing detail key is replaced.
    std::string name = mesh.name;
    const std::size_t at = name.find("detail=");
    const std::string lower = "detail=" + std::to_string(detail - 1);
    if (at != std::string::npos) {
      const std::size_t end = name.find(',', at);
      // Only the detail entry is replaced: "rock:detail=3,seed=2" becomes "rock:detail=2,seed=2".
      // Without a following comma the entry runs to the end of the name.
      name.replace(at, end == std::string::npos ? std::string::npos : end - at, lower);
    } else {
      // The first parameter needs a colon and later ones a comma.
      name += (name.find(':') == std::string::npos ? ":" : ",") + lower;
    }
    // ProceduralMesh takes the library lock itself, so none may be held here. The coarser mesh is
    // cached under its new name.
    return ProceduralMesh(name);
  }
  return nullptr;
}

const Mesh* RegisterMesh(std::string name, Mesh mesh) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mutex);
  // Copied, not moved, because `name` is still needed for the lookups and the insertion below.
  mesh.name = name;
  // Bounds supplied by the caller are kept as they are; only empty ones are computed.
  if (mesh.bounds.IsEmpty()) mesh.RecalculateBounds();
  lib.failed.erase(name);
  auto it = lib.meshes.find(name);
  if (it != lib.meshes.end()) {
    // Set before the assignment below overwrites the old count. Replacing a mesh at revision 4
    // gives 5, whatever revision the incoming mesh carried, which tells a back end to upload
    // again.
    mesh.revision = it->second->revision + 1;
    *it->second = std::move(mesh);
    return it->second.get();
  }
  auto owned = std::make_unique<Mesh>(std::move(mesh));
  const Mesh* out = owned.get();
  lib.meshes.emplace(std::move(name), std::move(owned));
  return out;
}

}  // namespace engine
