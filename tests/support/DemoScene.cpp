// Builds the demo play frame: the game's procedural meshes uploaded once, then the per-frame list.
#include "tests/support/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/MeshProcedural.h"
#include "engine/render/backend/GlRenderer.h"
#include "engine/render/components/RenderSystem.h"

namespace demo {

using namespace engine;

namespace {

// Deterministic value in [0, 1] for a pair of integers, from the procedural meshes' noise.
float Rand01(std::uint32_t a, std::uint32_t b) { return meshgen::Hash01(b, static_cast<int>(a)); }

}  // namespace

MeshId UploadProcedural(GlRenderer& renderer, std::string_view name) {
  const Mesh* mesh = ProceduralMesh(name);
  if (!mesh) return kNoMesh;
  MeshData data;
  ToMeshData(*mesh, data);
  return renderer.CreateMesh(data);
}

std::vector<MeshId> DemoScene::Meshes() const {
  return {ground_, rock_[0], rock_[1], rock_[2], rock_[3], pool_, spikes_, rim_, vent_};
}

bool DemoScene::Create(GlRenderer& r) {
  // Vertex counts stay modest: a software rasteriser shades vertices on one thread. The ground
  // runs from z = 0 to its length; Fill moves it to start behind the camera.
  ground_ = UploadProcedural(r, "ground:w=19,l=34");
  for (int i = 0; i < 4; ++i) rock_[i] = UploadProcedural(r, "rock:detail=0,seed=" + std::to_string(i * 17 + 1));
  pool_ = UploadProcedural(r, "pool:seed=2");
  spikes_ = UploadProcedural(r, "spike:count=7");
  rim_ = UploadProcedural(r, "ring");
  vent_ = UploadProcedural(r, "vent");
  for (MeshId id : Meshes())
    if (id == kNoMesh) return false;
  return true;
}

void DemoScene::Destroy(GlRenderer& r) {
  for (MeshId id : Meshes()) r.DestroyMesh(id);
  ground_ = pool_ = spikes_ = rim_ = vent_ = kNoMesh;
  for (MeshId& id : rock_) id = kNoMesh;
}

void DemoScene::Fill(RenderList& list, float time, int width, int height,
                     const DemoSceneOptions& options) {
  list.Clear();
  list.time = time;
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));

  // Camera high behind the stream, looking down the playfield (portrait).
  const glm::vec3 eye(0.0f, 13.5f, -5.5f);
  const glm::vec3 look(0.0f, 0.0f, 6.5f);
  list.camera.position = eye;
  list.camera.view = glm::lookAt(eye, look, glm::vec3(0, 1, 0));
  list.camera.proj = glm::perspective(glm::radians(52.0f), aspect, 0.3f, 80.0f);
  list.camera.clearColor = {0.03f, 0.024f, 0.028f, 1.0f};
  list.light.direction = {0.35f, -1.0f, 0.45f};
  list.light.color = {0.38f, 0.38f, 0.48f};
  list.light.ambient = {0.16f, 0.13f, 0.15f};
  list.fog = {true, {0.03f, 0.024f, 0.028f}, 14.0f, 30.0f};
  list.glow.intensity = 1.0f;
  list.glow.vignette = 0.35f;

  const glm::mat4 identity(1.0f);
  MaterialParams basalt;
  basalt.color = {0.204f, 0.188f, 0.184f, 1.0f};  // the levels' ground material
  list.AddMesh(ground_, glm::translate(identity, glm::vec3(0.0f, 0.0f, -8.0f)), basalt);

  // Stream path: a winding line up the field; the head is the newest point.
  const int n = std::max(2, options.ribbonPoints);
  points_.resize(static_cast<std::size_t>(n));
  widths_.resize(static_cast<std::size_t>(n));
  colors_.resize(static_cast<std::size_t>(n));
  // The trail is long, like a real run's: most of it lies behind the camera, so the part on
  // screen has the point density a game trail would have.
  const float zTail = -40.0f, zHead = 10.5f;
  const auto pathX = [time](float z) {
    return 1.9f * std::sin(z * 0.42f + 0.6f) + 0.5f * std::sin(z * 1.1f + time * 0.2f);
  };
  for (int i = 0; i < n; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(n - 1);
    const float z = zTail + (zHead - zTail) * u;
    const float back = zHead - z;  // distance from the head along the field
    points_[static_cast<std::size_t>(i)] = {pathX(z), 0.06f, z};
    const float head = std::min(1.0f, back / 0.45f);  // rounds the tip
    widths_[static_cast<std::size_t>(i)] = 0.95f * std::sqrt(head) * (0.92f + 0.08f * std::sin(z * 3.0f + time * 2.0f));
    // Cooling: white-hot at the head, orange in the body, deep red further back.
    const glm::vec3 cool(0.5f, 0.06f, 0.02f), body(1.0f, 0.34f, 0.04f), hot(1.0f, 0.88f, 0.55f);
    glm::vec3 c = glm::mix(body, cool, glm::smoothstep(6.0f, 13.0f, back));
    c = glm::mix(c, hot, 1.0f - glm::smoothstep(0.0f, 1.2f, back));
    colors_[static_cast<std::size_t>(i)] = glm::vec4(c, 1.0f);
  }
  // Index of the trail point at a given z (points are evenly spaced in z).
  const auto indexAt = [&](float z) {
    const float u = std::clamp((z - zTail) / (zHead - zTail), 0.0f, 1.0f);
    return static_cast<std::size_t>(u * static_cast<float>(n - 1));
  };
  const glm::vec3 headPos = points_.back();

  // Rocks: grey stones on the field, a few already eaten and glowing hot.
  for (int i = 0; i < options.rocks; ++i) {
    const auto ui = static_cast<std::uint32_t>(i);
    float z = -1.0f + 17.0f * Rand01(ui, 1u);
    float x = (Rand01(ui, 2u) - 0.5f) * 10.0f;
    if (std::abs(x - pathX(z)) < 0.9f) x += x > pathX(z) ? 1.2f : -1.2f;
    const bool hot = i % 6 == 0 && z < zHead;
    const float s = (hot ? 0.22f : 0.3f) + 0.28f * Rand01(ui, 3u);
    // The game's rock is about 1 across and rests on y = 0.
    glm::mat4 model = glm::translate(identity, glm::vec3(x, 0.0f, z));
    model = glm::rotate(model, 6.283f * Rand01(ui, 4u), glm::vec3(0, 1, 0));
    model = glm::scale(model, glm::vec3(1.6f * s));
    MaterialParams mat;
    if (hot) {
      mat.color = {0.9f, 0.45f, 0.25f, 1.0f};
      mat.emission = glm::vec3(0.95f, 0.32f, 0.05f) * (0.8f + 0.2f * std::sin(time * 3.0f + static_cast<float>(i)));
      mat.glow = 0.8f;
    }
    list.AddMesh(rock_[i % 4], model, mat);
  }

  // Traps: dark spikes on a glowing red rim.
  const glm::vec3 traps[3] = {{-3.2f, 0.0f, 5.0f}, {3.0f, 0.0f, 9.0f}, {-2.0f, 0.0f, 13.5f}};
  for (const glm::vec3& p : traps) {
    MaterialParams body;
    body.color = {1.0f, 1.0f, 1.0f, 1.0f};
    list.AddMesh(spikes_, glm::scale(glm::translate(identity, p), glm::vec3(1.2f)), body);
    MaterialParams rim;
    rim.kind = MaterialKind::Emissive;
    rim.color = {0.95f, 0.1f, 0.06f, 1.0f};
    rim.glow = 0.7f;
    list.AddMesh(rim_, glm::scale(glm::translate(identity, p + glm::vec3(0, 0.04f, 0)), glm::vec3(1.45f)), rim);
  }

  // Lava pools.
  const glm::vec4 pools[2] = {{2.6f, 0.02f, 3.0f, 1.1f}, {-3.4f, 0.02f, 10.5f, 0.9f}};
  for (const glm::vec4& p : pools) {
    MaterialParams lava;
    lava.kind = MaterialKind::Emissive;
    lava.color = {1.0f, 0.5f, 0.1f, 1.0f};
    lava.emission = {0.12f, 0.02f, 0.0f};
    lava.molten = 1.0f;
    lava.glow = 0.6f;
    glm::mat4 model = glm::translate(identity, glm::vec3(p));
    model = glm::scale(model, glm::vec3(2.0f * p.w, 1.0f, 2.0f * p.w));  // the game's pool is 1 across
    list.AddMesh(pool_, model, lava);
  }

  // Goal vent with a white-hot core.
  const glm::vec3 ventPos(0.8f, 0.0f, 16.0f);
  list.AddMesh(vent_, glm::scale(glm::translate(identity, ventPos), glm::vec3(1.9f)), MaterialParams{});
  MaterialParams core;
  core.kind = MaterialKind::Emissive;
  core.color = {1.0f, 0.85f, 0.5f, 1.0f};
  core.glow = 1.0f;
  core.molten = 0.5f;
  list.AddMesh(pool_, glm::scale(glm::translate(identity, ventPos), glm::vec3(0.95f, 1, 0.95f)), core);

  // The stream itself.
  RibbonStyle stream;
  stream.material.kind = MaterialKind::Emissive;
  stream.material.molten = 1.0f;
  stream.material.glow = 0.7f;
  stream.planeNormal = {0, 1, 0};
  stream.uvPerUnit = 0.8f;
  stream.uvOffset = -time * 0.6f;
  list.AddRibbon(points_, widths_, colors_, stream);

  // Cracks: thin jagged glowing fissures branching off the stream.
  RibbonStyle crack;
  crack.material.kind = MaterialKind::Emissive;
  crack.material.glow = 0.65f;
  crack.planeNormal = {0, 1, 0};
  crack.order = 1;
  glm::vec3 pts[9];
  float cw[9];
  glm::vec4 cc[9];
  for (int k = 0; k < 7; ++k) {
    const auto uk = static_cast<std::uint32_t>(k);
    const float z0 = 0.5f + 1.4f * static_cast<float>(k);
    glm::vec3 p(pathX(z0), 0.05f, z0);
    const float dir = k % 2 == 0 ? 1.0f : -1.0f;
    const float pulse = 0.75f + 0.25f * std::sin(time * 2.5f + static_cast<float>(k));
    for (int j = 0; j < 9; ++j) {
      pts[j] = p;
      const float f = 1.0f - static_cast<float>(j) / 8.0f;
      cw[j] = 0.13f * f + 0.015f;
      cc[j] = glm::vec4(glm::mix(glm::vec3(0.6f, 0.06f, 0.02f), glm::vec3(1.0f, 0.45f, 0.08f), f) * pulse, 1.0f);
      p += glm::vec3(dir * (0.25f + 0.2f * Rand01(uk, static_cast<std::uint32_t>(j))),
                     0.0f, (Rand01(uk + 50u, static_cast<std::uint32_t>(j)) - 0.4f) * 0.5f);
    }
    list.AddRibbon(pts, cw, cc, crack);
  }

  // Embers drifting up from the stream and the vent; additive soft dots.
  const glm::vec3 right(list.camera.view[0][0], list.camera.view[1][0], list.camera.view[2][0]);
  const glm::vec3 up(list.camera.view[0][1], list.camera.view[1][1], list.camera.view[2][1]);
  MaterialParams ember;
  ember.kind = MaterialKind::Additive;  // bright enough on their own: no glow pass for 500 dots
  for (int i = 0; i < options.particles; ++i) {
    const auto ui = static_cast<std::uint32_t>(i);
    const float life = std::fmod(time * (0.35f + 0.3f * Rand01(ui, 9u)) + Rand01(ui, 10u), 1.0f);
    glm::vec3 base;
    if (i % 3 == 0) {
      base = ventPos + glm::vec3((Rand01(ui, 11u) - 0.5f) * 0.8f, 0.4f, (Rand01(ui, 12u) - 0.5f) * 0.8f);
    } else {
      base = points_[indexAt(-2.0f + 12.5f * Rand01(ui, 13u))];
    }
    const glm::vec3 pos = base + glm::vec3(std::sin(life * 6.0f + static_cast<float>(i)) * 0.25f,
                                           life * (i % 3 == 0 ? 3.5f : 1.6f), 0.2f * life);
    const float fade = (1.0f - life) * std::min(1.0f, life * 8.0f);
    const glm::vec4 color(1.0f, 0.3f + 0.3f * Rand01(ui, 14u), 0.08f, 0.85f * fade);
    list.AddBillboard(pos, right, up, 0.035f + 0.045f * Rand01(ui, 15u), color, ember);
  }
  // A broad soft halo over the vent.
  MaterialParams halo;
  halo.kind = MaterialKind::Additive;
  list.AddBillboard(ventPos + glm::vec3(0, 0.8f, 0), right, up, 2.2f,
                    glm::vec4(1.0f, 0.55f, 0.2f, 0.35f), halo, DynamicShape::SoftDisc, 2);

  list.pointLights.push_back({headPos + glm::vec3(0, 0.6f, 0), glm::vec3(1.0f, 0.45f, 0.12f) * 2.2f, 5.0f});
  list.pointLights.push_back({ventPos + glm::vec3(0, 1.0f, 0), glm::vec3(1.0f, 0.62f, 0.25f) * 2.4f, 6.0f});
  for (const glm::vec4& p : pools)
    list.pointLights.push_back({glm::vec3(p) + glm::vec3(0, 0.5f, 0), glm::vec3(1.0f, 0.38f, 0.08f) * 1.6f, 3.5f * p.w + 1.0f});
  list.pointLights.push_back({points_[indexAt(2.0f)] + glm::vec3(0, 0.6f, 0), glm::vec3(0.9f, 0.25f, 0.05f) * 1.4f, 4.0f});
  // Traps catch a red light from their rims so the dark spikes read against the ground.
  for (const glm::vec3& p : traps)
    list.pointLights.push_back({p + glm::vec3(0, 0.25f, 0), glm::vec3(1.0f, 0.12f, 0.08f) * 1.6f, 1.6f});

  // Floating score text turned to face the camera.
  glm::mat4 facing(1.0f);
  facing[0] = glm::vec4(right, 0.0f);
  facing[1] = glm::vec4(up, 0.0f);
  facing[2] = glm::vec4(glm::cross(right, up), 0.0f);
  facing[3] = glm::vec4(headPos + glm::vec3(0.9f, 1.2f, 0.0f), 1.0f);
  list.AddWorldText("+1", facing, 0.8f, glm::vec4(1.0f, 0.88f, 0.5f, 0.95f));

  if (!options.ui) return;
  // HUD, laid out for a 540x960 screen and scaled.
  const float s = static_cast<float>(height) / 960.0f;
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const glm::vec4 panel(0.07f, 0.055f, 0.06f, 0.78f);
  const glm::vec4 cream(1.0f, 0.95f, 0.86f, 1.0f);

  UIQuad gearBg;
  gearBg.center = {24 * s + 38 * s, H - 24 * s - 38 * s};
  gearBg.size = glm::vec2(76 * s);
  gearBg.shape = UIShape::Circle;
  gearBg.color = panel;
  gearBg.outlinePx = 3 * s;
  gearBg.outlineColor = {1.0f, 0.55f, 0.2f, 0.55f};
  list.AddUIQuad(gearBg);
  UIQuad gear = gearBg;
  gear.size = glm::vec2(48 * s);
  gear.shape = UIShape::Gear;
  gear.color = cream;
  gear.rotationDeg = time * 20.0f;
  gear.outlinePx = 0;
  gear.order = 1;
  list.AddUIQuad(gear);

  const glm::vec2 counterMin(W - 24 * s - 156 * s, H - 24 * s - 64 * s);
  UIQuad& counter = list.AddUIRect(counterMin, glm::vec2(156 * s, 64 * s), panel, UIShape::RoundedRect, 32 * s);
  counter.outlinePx = 2.5f * s;
  counter.outlineColor = {1.0f, 0.7f, 0.25f, 0.45f};
  UIQuad coin;
  coin.center = counterMin + glm::vec2(34 * s, 32 * s);
  coin.size = glm::vec2(50 * s);
  coin.shape = UIShape::Coin;
  coin.color = {1.0f, 0.78f, 0.22f, 1.0f};
  coin.order = 1;
  list.AddUIQuad(coin);
  UIQuad spark;
  spark.center = coin.center + glm::vec2(16 * s, 16 * s);
  spark.size = glm::vec2(22 * s * (0.8f + 0.2f * std::sin(time * 5.0f)));
  spark.shape = UIShape::Spark;
  spark.color = {1.0f, 0.97f, 0.85f, 0.95f};
  spark.order = 2;
  list.AddUIQuad(spark);
  list.AddUIText("1250", counterMin + glm::vec2(60 * s, 0), 36 * s, cream, HAlign::Center,
                 VAlign::Middle, glm::vec2(84 * s, 64 * s)).order = 1;

  UIText& level = list.AddUIText("LEVEL 12", glm::vec2(0, H - 24 * s - 64 * s), 40 * s, cream,
                                 HAlign::Center, VAlign::Middle, glm::vec2(W, 64 * s));
  level.outlinePx = 3.5f * s;
  level.outlineColor = {0.25f, 0.06f, 0.02f, 0.9f};
  UIQuad star;
  star.center = {W * 0.5f, H - 24 * s - 64 * s - 16 * s};
  star.size = glm::vec2(26 * s);
  star.shape = UIShape::Star;
  star.color = {1.0f, 0.72f, 0.2f, 1.0f};
  list.AddUIQuad(star);

  // Hint panel with a soft shadow.
  const glm::vec2 hintMin(W * 0.5f - 180 * s, 70 * s);
  UIQuad& shadow = list.AddUIRect(hintMin + glm::vec2(0, -6 * s), glm::vec2(360 * s, 72 * s),
                                  glm::vec4(0, 0, 0, 0.55f), UIShape::RoundedRect, 36 * s);
  shadow.softnessPx = 18 * s;
  list.AddUIRect(hintMin, glm::vec2(360 * s, 72 * s), panel, UIShape::RoundedRect, 36 * s).order = 1;
  list.AddUIText("Swipe to steer", hintMin, 30 * s, cream, HAlign::Center, VAlign::Middle,
                 glm::vec2(360 * s, 72 * s)).order = 2;

  UIQuad vib;
  vib.center = {W - 24 * s - 26 * s, 180 * s};
  vib.size = glm::vec2(44 * s);
  vib.shape = UIShape::VibrationIcon;
  vib.color = {cream.r, cream.g, cream.b, 0.8f};
  list.AddUIQuad(vib);
  UIQuad music = vib;
  music.center.x -= 60 * s;
  music.shape = UIShape::MusicIcon;
  list.AddUIQuad(music);
}

}  // namespace demo
