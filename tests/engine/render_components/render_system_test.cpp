// The render system: what the draw list holds for each renderer, mesh uploads (once, again on
// change, released with their renderer), skipping what is hidden, and the null back end.
// Also: the components load from data files and survive cloning.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/render/components/Signals.h"
#include "engine/render/components/SkinnedMeshRenderer.h"
#include "engine/render/components/TimelinePlayer.h"
#include "engine/render/components/WorldText.h"
#include "render_helpers.h"

using namespace engine;
using rendertest::RenderTest;

namespace {
// The fixture registers a render system with the world, so each Frames call also gathers the
// visible renderers into a draw list and hands it to the null back end. Tests set up objects, run
// at least one frame, and then read LastList for the contents or Counts for what the back end was
// given. Mesh creations, updates and releases add up over a test, while triangles are those of the
// latest frame. The later tests without this fixture cover mesh detail steps and loading from
// data.
class RenderSystemTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    world.AddSystem(&system);
  }
  // The world keeps a pointer to the system, and the system is destroyed before the world, which
  // belongs to the base class. It has to be taken out first.
  void TearDown() override {
    world.RemoveSystem(&system);
    RenderTest::TearDown();
  }
  // A reference to live counters: read it again after each frame and don't hold on to it as a
  // snapshot.
  const NullRenderBackend::Counts& Counts() const { return system.NullBackend().Stats(); }
  RenderSystem system;
};
}  // namespace

TEST_F(RenderSystemTest, EachKindOfRendererLandsInTheDrawList) {
  Camera* cam = MakeCamera({0, 5, -8}, {0, -0.5f, 1});
  cam->clearColor = {0.1f, 0.2f, 0.3f, 1};
  Material hot;
  hot.kind = Material::Kind::Emissive;
  hot.color = {1, 0.5f, 0.1f, 1};
  hot.emission = {2, 1, 0};
  hot.glow = 1.5f;  // clamped to 1 for the back end

  auto* rock = world.CreateObject("Rock")->AddComponent<MeshRenderer>();
  rock->mesh = "rock";
  rock->SetMaterial(&hot);
  rock->GetTransform().SetPosition({1, 0, 2});
  auto* crack = world.CreateObject("Crack")->AddComponent<SkinnedMeshRenderer>();
  crack->mesh = "crack:shapes=3";
  auto* line = world.CreateObject("Stream")->AddComponent<LineRenderer>();
  const glm::vec3 pts[] = {{0, 0, 0}, {0, 0, 1}, {0.5f, 0, 2}};
  line->SetPositions(pts, 3);
  auto* sparks = world.CreateObject("Sparks")->AddComponent<ParticleSystem>();
  sparks->playOnAwake = false;
  // Emitted without Play: live particles are drawn whether or not the system is playing.
  sparks->Emit(7);
  auto* label = world.CreateObject("Label")->AddComponent<WorldText>();
  label->SetText("+5");

  Frames(1);
  const RenderList& list = system.LastList();
  EXPECT_EQ(list.camera.clearColor, cam->clearColor);
  EXPECT_EQ(list.camera.view, cam->View());
  // Only the rock and the crack are mesh items; ribbon and particles go into the shared vertex
  // list, and the label into the texts.
  ASSERT_EQ(list.meshes.size(), 2u);
  EXPECT_EQ(list.meshes[0].material.kind, MaterialKind::Emissive);
  EXPECT_EQ(list.meshes[0].material.color, hot.color);
  EXPECT_EQ(list.meshes[0].material.glow, 1.0f);
  // The list takes the transform's world matrix as it is, so the rock's place shows up without
  // further conversion.
  EXPECT_EQ(list.meshes[0].model, rock->GetTransform().LocalToWorld());
  EXPECT_EQ(list.meshes[1].material.kind, MaterialKind::Lit);  // no material: the default look
  EXPECT_EQ(list.worldTexts.size(), 1u);
  EXPECT_EQ(list.Text(list.worldTexts[0]), "+5");
  // The ribbon (3 points) and 7 particle quads.
  EXPECT_EQ(list.vertices.size(), 2u * 3u + 4u * 7u);
  EXPECT_EQ(Counts().frames, 1);
  EXPECT_EQ(Counts().meshDraws, 2);
  // Triangles count mesh draws only, not the ribbon or the particle quads.
  EXPECT_EQ(Counts().triangles, static_cast<int>(ProceduralMesh("rock")->TriangleCount() +
                                                 ProceduralMesh("crack:shapes=3")->TriangleCount()));
}

TEST_F(RenderSystemTest, MeshesUploadOnceAndAgainOnlyWhenTheyChange) {
  auto* a = world.CreateObject("A")->AddComponent<MeshRenderer>();
  auto* b = world.CreateObject("B")->AddComponent<MeshRenderer>();
  a->mesh = b->mesh = "vent";
  auto* crack = world.CreateObject("Crack")->AddComponent<SkinnedMeshRenderer>();
  crack->mesh = "crack";
  // Three frames, so that an upload repeated each frame would show in the counts.
  Frames(3);
  EXPECT_EQ(Counts().meshesCreated, 2);  // the vent once for both, the crack's morph
  EXPECT_EQ(Counts().meshesUpdated, 0);
  crack->SetBlendShapeWeight(1, 40);
  Frames(1);
  // One changed weight means new vertices for the crack, sent once; the next two frames find
  // nothing changed.
  EXPECT_EQ(Counts().meshesUpdated, 1);
  Frames(2);
  EXPECT_EQ(Counts().meshesUpdated, 1);
  world.DestroyImmediate(&crack->GameObject());
  Frames(1);
  // The release is checked after a frame has run without the crack. The vent stays alive because A
  // and B still use it.
  EXPECT_EQ(Counts().meshesDestroyed, 1);
  EXPECT_EQ(Counts().liveMeshes, 1);
  system.ReleaseMeshes();
  // Frees what is left straight away, with no frame in between.
  EXPECT_EQ(Counts().liveMeshes, 0);
}

TEST_F(RenderSystemTest, FarRocksDrawTheirCoarserMeshAndNearOnesTheFullOne) {
  Screen::SetSize(540, 960);
  // From z = -2 the near rock is 5 units away and the far ones are 82.
  MakeCamera({0, 0, -2}, {0, 0, 1});
  auto* nearRock = world.CreateObject("Near")->AddComponent<MeshRenderer>();
  nearRock->mesh = "rock:seed=3";
  nearRock->GetTransform().SetPosition({0, 0, 3});
  auto* farRock = world.CreateObject("Far")->AddComponent<MeshRenderer>();
  farRock->mesh = "rock:seed=3";
  farRock->GetTransform().SetPosition({0, 0, 80});
  auto* vent = world.CreateObject("FarVent")->AddComponent<MeshRenderer>();
  vent->mesh = "vent";  // no coarser version: drawn as it is at any distance
  vent->GetTransform().SetPosition({0, 0, 80});
  Frames(1);
  const int full = static_cast<int>(ProceduralMesh("rock:seed=3")->TriangleCount());
  // The expected coarse mesh is the same rock with the same seed and its detail one step lower.
  const int coarse = static_cast<int>(ProceduralMesh("rock:seed=3,detail=0")->TriangleCount());
  ASSERT_LT(coarse, full);
  EXPECT_EQ(Counts().triangles, full + coarse + static_cast<int>(ProceduralMesh("vent")->TriangleCount()));
  // Walking up to the far rock brings its full mesh back.
  farRock->GetTransform().SetPosition({0, 0, 4});
  Frames(1);
  // At z = 4 the rock is 6 units away and gets its full mesh again: the choice is made anew from
  // the current distance.
  EXPECT_EQ(Counts().triangles, 2 * full + static_cast<int>(ProceduralMesh("vent")->TriangleCount()));
}

TEST(CoarserMeshTest, StepsTheDetailKeyDownToItsLowest) {
  struct Case {
    const char* name;
    const char* coarser;  // nullptr: none
  };
  // A name without the key stands for its default detail, so plain rock steps to detail=0 with the
  // key appended. The lowest step differs by kind: rock goes down to 0, while blob already ends at
  // 1. The other parameters and their order stay as they are.
  const Case cases[] = {
      {"rock:seed=3", "rock:seed=3,detail=0"},
      {"rock:detail=2,seed=5", "rock:detail=1,seed=5"},
      {"rock:seed=4,detail=0", nullptr},
      {"rock", "rock:detail=0"},
      {"blob:seed=4,detail=2", "blob:seed=4,detail=1"},
      {"blob:detail=1", nullptr},
      {"vent", nullptr},
  };
  for (const Case& c : cases) {
    const Mesh* coarser = CoarserMesh(*ProceduralMesh(c.name));
    if (!c.coarser) {
      EXPECT_EQ(coarser, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(coarser, nullptr) << c.name;
    // The exact name matters, since it is also the key under which the mesh is cached.
    EXPECT_EQ(coarser->name, c.coarser);
    EXPECT_LT(coarser->TriangleCount(), ProceduralMesh(c.name)->TriangleCount()) << c.name;
  }
}

TEST_F(RenderSystemTest, HiddenRenderersAreNotDrawn) {
  auto* shown = world.CreateObject("Shown")->AddComponent<MeshRenderer>();
  shown->mesh = "cube";
  auto* off = world.CreateObject("Off")->AddComponent<MeshRenderer>();
  off->mesh = "cube";
  // Two separate switches are tested: here the whole object is off, further down only the
  // component.
  off->GameObject().SetActive(false);
  auto* disabled = world.CreateObject("Disabled")->AddComponent<MeshRenderer>();
  disabled->mesh = "cube";
  disabled->SetEnabled(false);
  auto* unnamed = world.CreateObject("Unnamed")->AddComponent<MeshRenderer>();
  (void)unnamed;
  auto* oneDot = world.CreateObject("Dot")->AddComponent<LineRenderer>();
  // A single point has no segment, so there is no ribbon to build.
  oneDot->SetPositionCount(1);
  auto* quiet = world.CreateObject("Quiet")->AddComponent<ParticleSystem>();
  quiet->playOnAwake = false;
  world.CreateObject("Blank")->AddComponent<WorldText>();
  Frames(1);
  // Only the shown cube is left; the renderer with no mesh set is skipped as well.
  EXPECT_EQ(Counts().meshDraws, 1);
  // Covers both the one-point line and the particle system that never emitted.
  EXPECT_EQ(Counts().dynamicDraws, 0);
  EXPECT_EQ(Counts().worldTexts, 0);
  EXPECT_EQ(system.LastList().camera.view, glm::mat4(1.0f));  // no camera: identity
}

TEST_F(RenderSystemTest, NullBackendRejectsBrokenMeshData) {
  NullRenderBackend backend;
  MeshData bad;
  bad.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // With three vertices the highest valid index is 2.
  bad.indices = {0, 1, 5};
  CaptureSink sink;
  EXPECT_EQ(backend.CreateMesh(bad), kNoMesh);
  EXPECT_EQ(sink.Count("out of range"), 1);
  bad.indices = {0, 1, 2};
  // The same data with valid indices is accepted although it has no normals.
  const MeshId id = backend.CreateMesh(bad);
  EXPECT_NE(id, kNoMesh);
  bad.normals = {{0, 0, 1}};
  // Normals may be left out, but when given there must be one for each position; one for three is
  // refused.
  EXPECT_FALSE(backend.UpdateMesh(id, bad));
  EXPECT_FALSE(backend.UpdateMesh(id + 100, bad));
}

TEST_F(RenderTest, ComponentsLoadFromDataAndCloneWithTheirReferences) {
  // Loaded before the prefab, whose particle system refers to this material by its path.
  Asset* asset = Assets::Instance().LoadAssetFromText(
      "Materials/StoneHot",
      R"({"asset": "Material", "kind": "Emissive", "color": "#FF8020", "emission": [2, 1, 0], "glow": 0.8})");
  auto* hot = dynamic_cast<Material*>(asset);
  ASSERT_NE(hot, nullptr) << Assets::Instance().LastError();
  EXPECT_EQ(hot->kind, Material::Kind::Emissive);
  // The green byte 80 in hex is 128, so the channel is 128 / 255, about 0.502.
  EXPECT_FLOAT_EQ(hot->color.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(hot->glow, 0.8f);

  SceneObject* root = Assets::Instance().LoadPrefabFromText("Prefab/Eruption", R"({"prefab": {
    "name": "Eruption", "id": "root",
    "components": [
      {"type": "TimelinePlayer", "duration": 2, "playOnAwake": false, "signalName": "Island.Done",
       "signalTarget": "#root",
       "tracks": [{"kind": "Activate", "time": 0.5, "target": "#smoke"},
                  {"kind": "PlayParticles", "time": 0.2, "particles": "#smoke"},
                  {"kind": "CameraShake", "time": 0.3, "amplitude": 0.6, "shakeDuration": 1.5}]}],
    "children": [
      {"name": "Smoke", "id": "smoke", "active": false, "components": [
        {"type": "ParticleSystem", "rateOverTime": 0, "bursts": [{"time": 0, "count": 40}],
         "shape": "Sphere", "simulationSpace": "World", "sizeOverLifetime": [[0, 1], [1, 0]],
         "material": "asset:Materials/StoneHot"},
        {"type": "MeshRenderer", "mesh": "island:seed=3", "sortingOrder": 2}]},
      {"name": "Crack", "components": [
        {"type": "SkinnedMeshRenderer", "mesh": "crack:shapes=2", "blendShapeWeights": [100, 25]},
        {"type": "LineRenderer", "widthCurve": 0.3, "alignment": "TransformZ"},
        {"type": "WorldText", "text": "+1", "anchor": "LowerCenter"}]}]}})");
  ASSERT_NE(root, nullptr) << Assets::Instance().LastError();

  // The loaded root is only the template; all checks from here on look at the copy placed in the
  // world.
  SceneObject* copy = world.Instantiate(*root);
  auto* timeline = copy->GetComponent<TimelinePlayer>();
  ASSERT_NE(timeline, nullptr);
  ASSERT_EQ(timeline->tracks.size(), 3u);
  SceneObject* smoke = copy->GetTransform().Find("Smoke") ? &copy->GetTransform().Find("Smoke")->Object() : nullptr;
  ASSERT_NE(smoke, nullptr);
  auto* ps = smoke->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  // References inside the prefab point at the copy, the material at the shared asset.
  EXPECT_EQ(timeline->tracks[0].target.Get(), smoke);
  // The data names an object, but the field is typed, so it resolves to the particle system on
  // that object.
  EXPECT_EQ(timeline->tracks[1].particles.Get(), ps);
  EXPECT_EQ(timeline->signalTarget.Get(), copy);
  EXPECT_EQ(ps->GetMaterial(), hot);
  ASSERT_EQ(ps->bursts.size(), 1u);
  EXPECT_EQ(ps->bursts[0].count, 40);
  EXPECT_EQ(ps->shape, ParticleSystem::Shape::Sphere);
  EXPECT_EQ(ps->simulationSpace, ParticleSystem::Space::World);
  EXPECT_EQ(smoke->GetComponent<MeshRenderer>()->sortingOrder, 2);
  SceneObject& crackObj = copy->GetTransform().Find("Crack")->Object();
  auto* skinned = crackObj.GetComponent<SkinnedMeshRenderer>();
  // The weights are taken in the order of the list, one for each of the crack's two shapes.
  EXPECT_EQ(skinned->GetBlendShapeWeight(0), 100.0f);
  EXPECT_EQ(skinned->GetBlendShapeWeight(1), 25.0f);
  EXPECT_EQ(crackObj.GetComponent<LineRenderer>()->alignment, LineRenderer::Alignment::TransformZ);
  EXPECT_EQ(crackObj.GetComponent<WorldText>()->anchor, WorldText::Anchor::LowerCenter);

  // And it runs: smoke switched on at 0.5 s bursts its 40 particles.
  int ended = 0;
  // A call with the copy adds 1 and one with any other object adds 100, so a total of exactly 1
  // proves a single call with the right target.
  Signals::Register("Island.Done", [&](SceneObject& t) { ended += &t == copy ? 1 : 100; });
  timeline->Play();
  // 40 frames are about 0.67 s, past the Activate at 0.5 s. The PlayParticles at 0.2 s came while
  // the smoke was still inactive and must not add a second burst.
  Frames(40);
  EXPECT_TRUE(smoke->ActiveSelf());
  EXPECT_EQ(ps->ParticleCount(), 40);
  // 140 frames are about 2.33 s, past the duration of 2 s, so the end signal has been sent.
  Frames(100);
  EXPECT_EQ(ended, 1);
  // The handler refers to local variables of this test, so it must be gone before they are.
  Signals::Unregister("Island.Done");
}
