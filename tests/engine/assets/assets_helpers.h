// Small component, asset and struct types for the resource loader's tests, and a fixture with a
// fresh Assets folder under the temp directory per test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/World.h"

namespace loadtest {

// Hook calls of LoadProbe components, "<name>:<hook>".
extern std::vector<std::string> g_calls;

enum class Mood : std::uint8_t { Calm = 0, Glowing = 3, Furious = 200 };

struct Spawn {
  std::string what;
  float delay = 0;
  engine::Ref<engine::SceneObject> at;
};

class LoadMaterial : public engine::Asset {
 public:
  LoadMaterial() { ++live; }
  ~LoadMaterial() override { --live; }
  glm::vec4 colour{1.0f};
  float shine = 0;
  engine::Ref<LoadMaterial> fallback;
  engine::Ref<engine::SceneObject> prefab;
  static inline int live = 0;
};

class LoadProbe;

// One field of every kind the loader reads.
class LoadStone : public engine::Component {
 public:
  LoadStone() { ++live; }
  ~LoadStone() override { --live; }
  int count = 0;
  float power = 0;
  bool hot = false;
  std::string label;
  glm::vec2 size{0.0f};
  glm::vec3 offset{0.0f};
  glm::vec4 colour{0.0f};
  glm::quat turn{1, 0, 0, 0};
  Mood mood = Mood::Calm;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<LoadStone> peer;
  engine::Ref<LoadProbe> probe;
  engine::Ref<LoadMaterial> material;
  std::vector<engine::Ref<engine::SceneObject>> path;
  std::vector<float> weights;
  engine::Curve width;
  Spawn spawn;
  std::vector<Spawn> spawns;
  static inline int live = 0;
};

// A registered subtype: base fields come from LoadStone's registration.
class LoadHotStone : public LoadStone {
 public:
  float heat = 0;
};

// Records its hooks; OnCreate notes whether its reference was already resolved.
class LoadProbe : public engine::Component {
 public:
  LoadProbe() { ++live; }
  ~LoadProbe() override { --live; }
  std::string name = "probe";
  engine::Ref<engine::SceneObject> other;
  static inline int live = 0;

 protected:
  void OnCreate() override { g_calls.push_back(name + ":create" + (other ? "+other" : "")); }
  void OnEnable() override { g_calls.push_back(name + ":enable"); }
  void OnStart() override { g_calls.push_back(name + ":start"); }
};

// Fails while being made when `fail` is set (a constructor that throws must not escape a load).
class LoadFragile : public engine::Component {
 public:
  LoadFragile() {
    if (fail) throw std::runtime_error("fragile component refused to be made");
  }
  static inline bool fail = false;
};

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes <root>/<rel> (folders made as needed).
  void Write(const std::string& rel, const std::string& text);
  // Every test object is gone and no hook ran: what a failed load must leave.
  void ExpectNothingLeft();

  engine::World world;
  std::filesystem::path root;
  engine::Assets& assets = engine::Assets::Instance();
};

}  // namespace loadtest
