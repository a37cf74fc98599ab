// Loading prefabs, scenes and data assets: every field kind, references within and across files,
// the cache, prefab instances in scenes and the order in which a loaded scene comes to life.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/AssetText.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "tests/engine/assets/assets_helpers.h"

using namespace engine;
using namespace loadtest;

namespace {

// Checks the resource loader by feeding it small JSON texts, either written below the fixture's
// temp root and loaded by path, or passed in directly with the path they are cached under. Prefab
// tests inspect the template the loader returns, and some go on to clone it with Instantiate.
// Scene tests inspect the objects placed in the world, and one follows the hook order through
// g_calls. A CaptureSink has to exist before the load whose errors it counts. The last test needs
// no fixture and calls the position, colour and path helpers directly.
bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < 1e-5f; }

// Passes a failed lookup on as nullptr, so a test can assert on the result before using it. The
// starting object itself must not be null.
SceneObject* Child(SceneObject* o, const char* path) {
  Transform* t = o->GetTransform().Find(path);
  return t ? &t->Object() : nullptr;
}

}  // namespace

// The first component uses the usual spelling of each value, the second the alternative ones (an
// enum by number, a colour as a list, a curve as a single number, an integer written as 4.0), and
// the third names a derived type by its full name.
TEST_F(AssetsTest, EveryFieldKindIsRead) {
  CaptureSink sink;
  SceneObject* root = assets.LoadPrefabFromText("Prefab/AllKinds", R"({
    // comments are allowed in data files
    "prefab": {
      "name": "Rock", "tag": "Obstacle", "layer": 8,
      "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
      "components": [
        {"type": "LoadStone", "count": 7, "power": 2.5, "hot": true, "label": "lava",
         "size": [1, 2], "offset": [1, 2, 3], "colour": "#FF800040", "turn": [0, 90, 0],
         "mood": "Glowing", "weights": [0.5, 1, 2], "width": [[0, 1], [1, 0.25]],
         "spawn": {"what": "coin", "delay": 0.5},
         "spawns": [{"what": "a"}, {"what": "b", "delay": 2}]},
        {"type": "LoadStone", "enabled": false, "mood": 200, "colour": [0.1, 0.2, 0.3, 0.4], "width": 3,
         "offset": "#0000FF", "count": 4.0},
        {"type": "loadtest.LoadHotStone", "power": 1.5, "heat": 900}
      ],
      "children": [{"name": "Shade", "active": false, "position": [0, 1, 0]}]
    }
  })");
  ASSERT_NE(root, nullptr) << assets.LastError();
  EXPECT_EQ(sink.Count(LogLevel::Error, ""), 0);

  EXPECT_EQ(root->Name(), "Rock");
  EXPECT_EQ(root->Tag(), "Obstacle");
  EXPECT_EQ(root->Layer(), 8);
  EXPECT_EQ(root->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
  // A quaternion and its negation describe the same rotation, so SameRotation accepts a dot
  // product near 1 or near -1. Comparing the components directly could fail on a correct result.
  EXPECT_TRUE(SameRotation(root->GetTransform().LocalRotation(), math::EulerToQuat({0, 90, 0})));
  EXPECT_EQ(root->GetTransform().LocalScale(), glm::vec3(2));
  SceneObject* shade = Child(root, "Shade");
  ASSERT_NE(shade, nullptr);
  EXPECT_FALSE(shade->ActiveSelf());
  EXPECT_EQ(shade->GetTransform().LocalPosition(), glm::vec3(0, 1, 0));

  std::vector<LoadStone*> stones;
  root->GetComponents(stones);
  // The count includes the LoadHotStone, because GetComponents also collects derived types. It is
  // an ASSERT since the indexing below needs all three, in file order.
  ASSERT_EQ(stones.size(), 3u);
  const LoadStone& a = *stones[0];
  EXPECT_EQ(a.count, 7);
  EXPECT_FLOAT_EQ(a.power, 2.5f);
  EXPECT_TRUE(a.hot);
  EXPECT_EQ(a.label, "lava");
  EXPECT_EQ(a.size, glm::vec2(1, 2));
  EXPECT_EQ(a.offset, glm::vec3(1, 2, 3));
  // Eight digits are read as red, green, blue, alpha: FF is 255 and gives 1, 80 is 128, 00 is 0
  // and 40 is 64, each divided by 255.
  EXPECT_EQ(a.colour, glm::vec4(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f));
  EXPECT_TRUE(SameRotation(a.turn, math::EulerToQuat({0, 90, 0})));
  EXPECT_EQ(a.mood, Mood::Glowing);
  EXPECT_EQ(a.weights, (std::vector<float>{0.5f, 1.0f, 2.0f}));
  // The keys are (0, 1) and (1, 0.25), so halfway between them the value is (1 + 0.25) / 2 =
  // 0.625.
  EXPECT_FLOAT_EQ(a.width.Evaluate(0.5f), 0.625f);
  EXPECT_EQ(a.spawn.what, "coin");
  EXPECT_FLOAT_EQ(a.spawn.delay, 0.5f);
  ASSERT_EQ(a.spawns.size(), 2u);
  EXPECT_EQ(a.spawns[0].what, "a");
  EXPECT_FLOAT_EQ(a.spawns[0].delay, 0.0f);  // absent fields keep their defaults
  EXPECT_EQ(a.spawns[1].what, "b");
  EXPECT_FLOAT_EQ(a.spawns[1].delay, 2.0f);
  EXPECT_TRUE(a.Enabled());

  const LoadStone& b = *stones[1];
  EXPECT_FALSE(b.Enabled());
  EXPECT_EQ(b.mood, Mood::Furious);  // by integer value, in a one-byte enum
  EXPECT_EQ(b.colour, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  // A bare number stands for a constant curve.
  EXPECT_EQ(b.width, Curve(3.0f));
  // A hex colour also fits a three-component field: 0000FF gives 0, 0, 1 and there is no alpha to
  // store.
  EXPECT_EQ(b.offset, glm::vec3(0, 0, 1));
  EXPECT_EQ(b.count, 4);

  // The list holds LoadStone pointers, so the cast is what proves that the derived type was really
  // constructed.
  auto* hot = dynamic_cast<LoadHotStone*>(stones[2]);
  ASSERT_NE(hot, nullptr);
  EXPECT_FLOAT_EQ(hot->power, 1.5f);  // a base type's field
  EXPECT_FLOAT_EQ(hot->heat, 900.0f);

  // Templates never run and are never found; the game clones them.
  EXPECT_TRUE(root->IsTemplate() && shade->IsTemplate());
  EXPECT_EQ(world.Find("Rock"), nullptr);
  // Rock and Shade exist at this point, yet the count stays 0 because templates are not counted as
  // world objects.
  EXPECT_EQ(world.ObjectCount(), 0u);
  SceneObject* clone = world.Instantiate(*root);
  EXPECT_EQ(world.Find("Rock"), clone);
  EXPECT_EQ(clone->GetComponent<LoadStone>()->label, "lava");
}

// The root's component names #head and #tail before the text reaches those children, so such
// references can only be bound once the whole tree has been built.
TEST_F(AssetsTest, ReferencesInsideAFileResolveForwards) {
  SceneObject* root = assets.LoadPrefabFromText("Prefab/Refs", R"({"prefab": {
    "name": "Root", "id": "root",
    "components": [{"type": "LoadStone", "target": "#head", "peer": "#head", "probe": "#head/LoadProbe",
                    "path": ["#root", "#tail", null], "spawn": {"at": "#tail"}, "spawns": [{"at": "#head"}]}],
    "children": [
      {"name": "Head", "id": "head",
       "components": [{"type": "LoadProbe"}, {"type": "LoadStone", "label": "head", "peer": "#tail/LoadStone"}]},
      {"name": "Tail", "id": "tail", "components": [{"type": "LoadHotStone", "peer": "#head/LoadStone"}]}
    ]}})");
  ASSERT_NE(root, nullptr) << assets.LastError();
  SceneObject* head = Child(root, "Head");
  SceneObject* tail = Child(root, "Tail");
  ASSERT_TRUE(head && tail);
  const LoadStone* stone = root->GetComponent<LoadStone>();
  EXPECT_EQ(stone->target.Get(), head);
  // "#id" into a component field takes the first component of the field's type (not the probe).
  EXPECT_EQ(stone->peer.Get(), head->GetComponent<LoadStone>());
  // Here the type is spelled out after the id, which selects the probe although the same object
  // also carries a LoadStone.
  EXPECT_EQ(stone->probe.Get(), head->GetComponent<LoadProbe>());
  ASSERT_EQ(stone->path.size(), 3u);
  EXPECT_EQ(stone->path[0].Get(), root);
  EXPECT_EQ(stone->path[1].Get(), tail);
  // A JSON null keeps its slot as an empty reference instead of being dropped, which is why the
  // list has three entries.
  EXPECT_EQ(stone->path[2].Get(), nullptr);
  // References are also resolved inside a nested struct and, on the next line, inside the elements
  // of a list of structs.
  EXPECT_EQ(stone->spawn.at.Get(), tail);
  EXPECT_EQ(stone->spawns[0].at.Get(), head);
  // "#id/Base" finds a component of a derived type.
  EXPECT_EQ(head->GetComponent<LoadStone>()->peer.Get(), tail->GetComponent<LoadHotStone>());
  EXPECT_EQ(tail->GetComponent<LoadStone>()->peer.Get(), head->GetComponent<LoadStone>());

  // A clone's references point into the clone.
  SceneObject* clone = world.Instantiate(*root);
  EXPECT_EQ(clone->GetComponent<LoadStone>()->target.Get(), Child(clone, "Head"));
}

// Loading Rock alone pulls in the rest: Rock needs Stone and Pebble, and Stone needs Base and
// Pebble. Pebble is reached by several routes, and all of them must end at the same object.
TEST_F(AssetsTest, ReferencesAcrossFilesLoadByPathAndAreCached) {
  Write("Materials/Base.json", R"({"asset": "LoadMaterial", "shine": 1})");
  Write("Materials/Stone.json", R"({"asset": "LoadMaterial", "colour": "#102030", "shine": 0.5,
                                    "fallback": "asset:Materials/Base", "prefab": "asset:Prefab/Pebble"})");
  Write("Prefab/Pebble.json", R"({"prefab": {"name": "Pebble", "components": [{"type": "LoadStone", "label": "pebble"}]}})");
  Write("Prefab/Rock.json", R"({"prefab": {"name": "Rock", "components": [
    {"type": "LoadStone", "material": "asset:Materials/Stone", "peer": "asset:Prefab/Pebble", "target": "asset:Prefab/Pebble"}]}})");

  CaptureSink sink;
  // Asking for a component type loads the prefab and returns that component from its root.
  LoadStone* rock = assets.Load<LoadStone>("Prefab/Rock");
  ASSERT_NE(rock, nullptr) << assets.LastError();
  EXPECT_EQ(sink.Count(LogLevel::Error, ""), 0);
  ASSERT_TRUE(rock->material);
  EXPECT_EQ(rock->material->AssetPath(), "Materials/Stone");
  // With six digits there is no alpha in the text, and it comes out as 1.
  EXPECT_EQ(rock->material->colour, glm::vec4(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1.0f));
  ASSERT_TRUE(rock->material->fallback);
  EXPECT_FLOAT_EQ(rock->material->fallback->shine, 1.0f);
  // Pebble was already loaded as a dependency, so this call must return the existing template. The
  // pointer comparisons below depend on that.
  SceneObject* pebble = assets.LoadPrefab("Prefab/Pebble");
  ASSERT_NE(pebble, nullptr);
  EXPECT_EQ(rock->material->prefab.Get(), pebble);        // Ref<SceneObject> to a prefab: its root
  EXPECT_EQ(rock->target.Get(), pebble);
  EXPECT_EQ(rock->peer.Get(), pebble->GetComponent<LoadStone>());  // Ref<component>: on its root

  // One load per path, whatever the spelling of the path.
  EXPECT_EQ(assets.Load<LoadMaterial>("Materials/Stone"), rock->material.Get());
  // The leading ./, the doubled slash and the .json ending are all removed before the cache
  // lookup, which leaves Materials/Stone.
  EXPECT_EQ(assets.LoadAsset("./Materials//Stone.json"), rock->material.Get());
  EXPECT_EQ(assets.Load<SceneObject>("Prefab/Rock"), &rock->GameObject());
  EXPECT_EQ(assets.Load<LoadProbe>("Prefab/Rock"), nullptr);  // no such component on the root
  EXPECT_EQ(assets.Load<LoadMaterial>("Prefab/Rock"), nullptr);
  // Only the LoadMaterial request is a mismatch of kind. Asking for a LoadProbe the root does not
  // have returns null without this message.
  EXPECT_EQ(sink.Count(LogLevel::Error, "holds a prefab, not a data asset"), 1);
}

// The handles are Refs and not raw pointers because a Ref turns false once its target is
// destroyed, so it can still be tested after the cache is emptied.
TEST_F(AssetsTest, ClearAndWorldResetsForgetTheCache) {
  // The application's data path follows the root given to SetRoot, as an absolute and normalised
  // path.
  EXPECT_EQ(Application::DataPath(), std::filesystem::absolute(root).lexically_normal().string());
  Write("Prefab/Pebble.json", R"({"prefab": {"name": "Pebble", "components": [{"type": "LoadStone"}]}})");
  Write("Materials/Base.json", R"({"asset": "LoadMaterial"})");
  Ref<SceneObject> pebble = assets.LoadPrefab("Prefab/Pebble");
  Ref<LoadMaterial> base = assets.Load<LoadMaterial>("Materials/Base");
  ASSERT_TRUE(pebble && base);
  assets.Clear();
  EXPECT_FALSE(pebble);
  EXPECT_FALSE(base);
  // The counters show that the resources were destroyed, not merely forgotten by the cache.
  EXPECT_EQ(LoadStone::live, 0);
  EXPECT_EQ(LoadMaterial::live, 0);

  Ref<SceneObject> inner;
  {
    World second;  // the current world while it lives: templates go there
    inner = assets.LoadPrefab("Prefab/Pebble");
    ASSERT_TRUE(inner);
    EXPECT_EQ(&inner->World(), &second);
    // Clear emptied this handle above, so it has to be filled again for the check after the block
    // to mean anything.
    base = assets.Load<LoadMaterial>("Materials/Base");
  }
  EXPECT_FALSE(inner);
  EXPECT_FALSE(base);  // the reset hook cleared the cache
  // The outer world is current again once the second one is gone. The path must load afresh into
  // it, not return a pointer to the destroyed template.
  SceneObject* again = assets.LoadPrefab("Prefab/Pebble");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(&again->World(), &world);
}

// No file is written for Prefab/Twice, so a later load by path can only succeed from the cache.
TEST_F(AssetsTest, LoadedTextReplacesTheCachedResourceOfItsPath) {
  Ref<SceneObject> first = assets.LoadPrefabFromText("Prefab/Twice", R"({"prefab": {"name": "One"}})");
  SceneObject* second = assets.LoadPrefabFromText("Prefab/Twice", R"({"prefab": {"name": "Two"}})");
  ASSERT_NE(second, nullptr);
  // The replaced template is destroyed, so a raw pointer kept from the first load would dangle.
  // Holders need a Ref.
  EXPECT_FALSE(first);
  EXPECT_EQ(assets.LoadPrefab("Prefab/Twice"), second);
  // A failed reload keeps what was there.
  CaptureSink sink;
  // The name must be a string, so the number 3 makes the load fail. It has to fail before the old
  // resource is dropped.
  EXPECT_EQ(assets.LoadPrefabFromText("Prefab/Twice", R"({"prefab": {"name": 3}})"), nullptr);
  EXPECT_EQ(assets.LoadPrefab("Prefab/Twice"), second);
  // Text of the other kind for the same path replaces the prefab as well.
  Ref<SceneObject> kept = second;
  Asset* asset = assets.LoadAssetFromText("Prefab/Twice", R"({"asset": "LoadMaterial"})");
  ASSERT_NE(asset, nullptr);
  EXPECT_FALSE(kept);
  EXPECT_EQ(assets.LoadAsset("Prefab/Twice"), asset);
  EXPECT_EQ(assets.LoadPrefab("Prefab/Twice"), nullptr);
  // The sink has also seen the error of the failed reload, so the count is taken on the full text
  // of this one message.
  EXPECT_EQ(sink.Count(LogLevel::Error, "Prefab/Twice.json: holds a data asset, not a prefab"), 1);
}

// LoadProbe records "+other" only if its reference is already set inside OnCreate. The first probe
// refers to an object two entries further down, so creating objects while reading the file would
// lose that suffix.
TEST_F(AssetsTest, SceneIsBuiltAndResolvedWholeThenComesToLifeInFileOrder) {
  Write("Prefab/Bug.json", R"({"prefab": {"name": "Bug", "components": [{"type": "LoadProbe", "name": "bug"}]}})");
  Write("Scenes/Level.json", R"({"scene": [
    {"name": "First", "components": [{"type": "LoadProbe", "name": "first", "other": "#third"}],
     "children": [{"name": "FirstChild", "components": [{"type": "LoadProbe", "name": "child"}]}]},
    {"prefab": "Prefab/Bug", "name": "Second", "id": "second", "position": [1, 2, 3]},
    {"name": "Third", "id": "third", "components": [{"type": "LoadProbe", "name": "third", "other": "#second"}]},
    {"name": "Sleeper", "active": false, "components": [{"type": "LoadProbe", "name": "sleeper"}]},
    {"name": "Keeper", "persistent": true}
  ]})");
  CaptureSink sink;
  ASSERT_TRUE(assets.LoadScene(world, "Scenes/Level")) << assets.LastError();
  EXPECT_EQ(sink.Count(LogLevel::Error, ""), 0);
  // Creation hooks see resolved references (forward ones included), tree by tree in file order.
  const std::vector<std::string> created = {"first:create+other", "child:create", "first:enable", "child:enable",
                                            "bug:create",         "bug:enable",   "third:create+other", "third:enable"};
  EXPECT_EQ(g_calls, created);
  g_calls.clear();
  // OnStart does not run during the load but on the first tick, and a tick of zero length is
  // enough.
  world.Tick(0);
  const std::vector<std::string> started = {"first:start", "child:start", "bug:start", "third:start"};
  EXPECT_EQ(g_calls, started);

  // FirstChild is not counted, since only objects without a parent are roots.
  ASSERT_EQ(world.Roots().size(), 5u);
  const char* names[] = {"First", "Second", "Third", "Sleeper", "Keeper"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(world.Roots()[i]->Name(), names[i]);
  SceneObject* second = world.Find("Second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
  // The id was given on the prefab entry in the scene, so it leads to the placed instance and not
  // to the cached template.
  EXPECT_EQ(world.Find("Third")->GetComponent<LoadProbe>()->other.Get(), second);
  EXPECT_TRUE(world.Roots()[4]->IsPersistent());
  EXPECT_FALSE(world.Roots()[0]->IsPersistent());
  // The prefab's template itself never came to life.
  EXPECT_FALSE(assets.LoadPrefab("Prefab/Bug")->GetComponent<LoadProbe>()->Started());

  // The sleeper comes to life when switched on.
  g_calls.clear();
  world.FindIncludingInactive("Sleeper")->SetActive(true);
  // Switching the object on runs create and enable at once. No start is recorded, because no tick
  // has followed.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"sleeper:create", "sleeper:enable"}));
}

// Component entries on an instance are matched to the prefab's by type. The first LoadStone entry
// changes the existing component, so power goes from 1 to 9 and the label stays. The second finds
// no partner left and is added.
TEST_F(AssetsTest, PrefabInstanceOverridesAddsAndKeepsItsOwnReferences) {
  Write("Prefab/Boulder.json", R"({"prefab": {"name": "Boulder", "id": "me", "tag": "Obstacle",
    "components": [{"type": "LoadStone", "label": "boulder", "power": 1, "target": "#eye"}],
    "children": [{"name": "Eye", "id": "eye"}]}})");
  ASSERT_TRUE(assets.LoadSceneFromText(world, "Scenes/Quarry", R"({"scene": [
    {"name": "Watcher", "components": [{"type": "LoadStone", "peer": "#big/LoadStone", "target": "#big"}]},
    {"prefab": "Prefab/Boulder", "id": "big", "name": "BigBoulder", "scale": [2, 2, 2], "layer": 3,
     "components": [{"type": "LoadStone", "power": 9},
                    {"type": "LoadStone", "label": "extra"},
                    {"type": "LoadProbe", "name": "added", "other": "#big"}],
     "children": [{"name": "Moss"}]}
  ]})")) << assets.LastError();

  SceneObject* big = world.Find("BigBoulder");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Tag(), "Obstacle");  // inherited
  EXPECT_EQ(big->Layer(), 3);         // overridden
  EXPECT_EQ(big->GetTransform().LocalScale(), glm::vec3(2));
  std::vector<LoadStone*> stones;
  big->GetComponents(stones);
  ASSERT_EQ(stones.size(), 2u);
  EXPECT_FLOAT_EQ(stones[0]->power, 9.0f);      // overridden field
  EXPECT_EQ(stones[0]->label, "boulder");       // inherited field
  EXPECT_EQ(stones[0]->target.Get(), Child(big, "Eye"));  // the instance's own eye, not the template's
  EXPECT_EQ(stones[1]->label, "extra");         // a second entry of the type adds a component
  ASSERT_NE(big->GetComponent<LoadProbe>(), nullptr);
  // A component added by the scene entry uses the scene's ids, so #big is the instance it sits on.
  EXPECT_EQ(big->GetComponent<LoadProbe>()->other.Get(), big);
  // Children from the prefab come first and those added by the scene entry follow.
  ASSERT_EQ(big->GetTransform().ChildCount(), 2);
  EXPECT_EQ(big->GetTransform().GetChild(0)->Object().Name(), "Eye");
  EXPECT_EQ(big->GetTransform().GetChild(1)->Object().Name(), "Moss");

  const LoadStone* watcher = world.Find("Watcher")->GetComponent<LoadStone>();
  // Watcher stands before the boulder in the file, so this is a forward reference into a prefab
  // instance, and it must reach the component that carries the overrides.
  EXPECT_EQ(watcher->peer.Get(), stones[0]);
  EXPECT_EQ(watcher->target.Get(), big);

  const SceneObject* tpl = assets.LoadPrefab("Prefab/Boulder");
  EXPECT_FLOAT_EQ(tpl->GetComponent<LoadStone>()->power, 1.0f);  // the template is untouched
  // Moss was added to the instance only. Had it reached the cached template, every later instance
  // would have it too.
  EXPECT_EQ(tpl->GetTransform().ChildCount(), 1);
}

// The same prefab is placed twice in one parent. The name overrides tell the copies apart, and
// only the left one has an id to refer to.
TEST_F(AssetsTest, PrefabsMayNestOtherPrefabs) {
  Write("Prefab/Eye.json", R"({"prefab": {"name": "Eye", "components": [{"type": "LoadStone", "label": "eye"}]}})");
  SceneObject* face = assets.LoadPrefabFromText("Prefab/Face", R"({"prefab": {"name": "Face",
    "components": [{"type": "LoadStone", "peer": "#left/LoadStone"}],
    "children": [{"prefab": "Prefab/Eye", "id": "left", "name": "Left", "position": [-1, 0, 0]},
                 {"prefab": "Prefab/Eye", "name": "Right", "position": [1, 0, 0]}]}})");
  ASSERT_NE(face, nullptr) << assets.LastError();
  SceneObject* left = Child(face, "Left");
  ASSERT_TRUE(left && Child(face, "Right"));
  // An instance nested in a prefab becomes part of that template, so it must not come to life or
  // be counted in the world.
  EXPECT_TRUE(left->IsTemplate());
  EXPECT_EQ(left->GetComponent<LoadStone>()->label, "eye");
  // The id must lead to the nested copy. The cached Eye template has a LoadStone with the same
  // label, so only the pointer can tell them apart.
  EXPECT_EQ(face->GetComponent<LoadStone>()->peer.Get(), left->GetComponent<LoadStone>());
  EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(AssetText, PositionsColoursAndPaths) {
  using namespace engine::assetdetail;
  const std::string text = "{\n  \"a\": 1,\n  \"b\" 2\n}";
  struct {
    size_t bytes, line, column;
  } positions[] = {{1, 1, 1}, {2, 1, 2}, {3, 2, 1}, {19, 3, 7}, {100, 4, 2}};
  for (const auto& p : positions) {
    const TextPosition got = PositionOf(text, p.bytes);
    EXPECT_EQ(got.line, p.line) << p.bytes;
    EXPECT_EQ(got.column, p.column) << p.bytes;
  }

  glm::vec4 c;
  int digits = 0;
  EXPECT_TRUE(ParseHexColour("#ff0080", c, digits));
  EXPECT_EQ(c, glm::vec4(1, 0, 128 / 255.0f, 1));
  // The digit count tells a caller whether alpha was written or filled in with 1.
  EXPECT_EQ(digits, 6);
  EXPECT_TRUE(ParseHexColour("#00000080", c, digits));
  EXPECT_EQ(digits, 8);
  // In order: no hash sign, five digits, letters that are not hexadecimal, seven digits, and no
  // text at all.
  for (const char* bad : {"ff0080", "#ff008", "#gg0080", "#ff00800", ""}) EXPECT_FALSE(ParseHexColour(bad, c, digits)) << bad;

  struct {
    const char* raw;
    // Prefab/../../x goes down one folder and up two, so it would leave the root. Absolute paths
    // and drive letters are refused too, as is ./, which has nothing left once it is cleaned.
    const char* key;  // nullptr: refused
  } paths[] = {{"Prefab/Stone", "Prefab/Stone"}, {"./Prefab//Stone.json", "Prefab/Stone"}, {" Scenes/Main ", "Scenes/Main"},
               {"../Secret", nullptr},          {"Prefab/../../x", nullptr},             {"/etc/passwd", nullptr},
               {"C:\\x", nullptr},              {"", nullptr},                           {"./", nullptr}};
  for (const auto& p : paths) {
    std::string key, why;
    const bool ok = NormalizeResourcePath(p.raw, key, why);
    EXPECT_EQ(ok, p.key != nullptr) << p.raw;
    // A refused path has a null key here, and comparing a std::string with a null pointer is
    // undefined, so the comparison runs only for accepted paths.
    if (p.key && ok) {
      EXPECT_EQ(key, p.key);
    }
    if (!p.key) {
      EXPECT_FALSE(why.empty()) << p.raw;
    }
  }
}
