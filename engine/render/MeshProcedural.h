// Builders of the named procedural meshes behind ProceduralMesh (Mesh.h), and the parameter
// list parsed from a mesh name ("crack:shapes=6,seed=2").
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine::meshgen {

// Parameters after the colon of a mesh name. Builders read the keys they know; the library
// reports keys nobody read.
class MeshParams {
 public:
  // Splits "base:key=value,..." into the base name and the key list. False (and `error` set)
  // on a malformed list; the base is still returned.
  bool Parse(std::string_view fullName, std::string* error);
  const std::string& Base() const { return base_; }
  float Number(std::string_view key, float fallback);
  // Rounded to the nearest integer and clamped to [lo, hi].
  int Integer(std::string_view key, int fallback, int lo, int hi);
  // Keys that no builder asked for.
  std::vector<std::string> UnusedKeys() const;

 private:
  struct Entry {
    std::string key;
    float value = 0;
    bool used = false;
  };
  std::string base_;
  std::vector<Entry> entries_;
};

// nullptr when no builder has that base name.
using BuildFn = Mesh (*)(MeshParams&);
BuildFn FindBuilder(std::string_view base);

// Deterministic noise in [0, 1] from integer coordinates and a seed.
float Hash01(unsigned seed, int a, int b = 0, int c = 0);
// Smooth value noise in [0, 1] over 3D space (lattice spacing 1).
float ValueNoise(unsigned seed, const glm::vec3& p);

}  // namespace engine::meshgen
