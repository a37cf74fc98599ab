// Bad resource files: each failing load logs one error naming the file, the field and what was
// expected, returns nothing, leaves nothing in the world and never throws.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/assets/assets_helpers.h"

using namespace engine;
using namespace loadtest;

namespace {

// Feeds broken resource files to the loader and checks what it reports and what it leaves behind.
// Each row of kBadFiles is one load with the start of its expected error; the parameterized test
// sends it through the load call its Kind selects, then checks the result, the single log entry
// and the world. The separate tests at the end cover failures that cross files, where one load
// starts another and more than one error is logged.
enum class Kind { Prefab, Scene, Asset };

// One row of the table. `name` becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores. `path` is the resource path without ".json", which the expected
// messages do include.
struct BadFile {
  const char* name;
  Kind kind;
  const char* path;
  const char* text;     // nullptr: read from the (missing) file
  const char* message;  // expected after "<root>/" in the one error line
};

const BadFile kBadFiles[] = {
    {"SyntaxError", Kind::Prefab, "Prefab/Bad", "{\n  \"prefab\": {\n    \"name\" \"Stone\"\n  }\n}",
     "Prefab/Bad.json:3:18: syntax error while parsing object separator - unexpected string literal; expected ':'"},
    {"EmptyFile", Kind::Prefab, "Prefab/Empty", "", "Prefab/Empty.json:1:1: syntax error"},
    {"WrongFieldType", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"name": "Stone", "components": [{"type": "LoadProbe"}, {"type": "LoadStone", "power": "high"}]}})",
     "Prefab/Stone.json: prefab.components[1].power: expected a number, got a string"},
    {"ReferenceToNowhere", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"name": "Stone", "components": [{"type": "LoadStone", "target": "#head"}]}})",
     "Prefab/Stone.json: prefab.components[0].target: '#head' names no object in this file"},
    {"UnknownComponentType", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"name": "Stone", "children": [{"name": "Core", "components": [{"type": "Stoen"}]}]}})",
     "Prefab/Stone.json: prefab.children[0].components[0].type: unknown component type 'Stoen'"},
    {"UnknownField", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"name": "Stone", "components": [{"type": "LoadStone", "powr": 2}]}})",
     "Prefab/Stone.json: prefab.components[0].powr: unknown field 'powr' of LoadStone"},
    {"UnknownObjectField", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"name": "Stone", "colour": [1, 0, 0]}})",
     "Prefab/Stone.json: prefab.colour: unknown field 'colour' of an object"},
    {"UnknownStructField", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"components": [{"type": "LoadStone", "spawns": [{"what": "a"}, {"wat": "b"}]}]}})",
     "Prefab/Stone.json: prefab.components[0].spawns[1].wat: unknown field 'wat' of LoadSpawn"},
    {"MissingFile", Kind::Prefab, "Prefab/Nope", nullptr, "Prefab/Nope.json: no such resource file"},
    {"MissingSceneFile", Kind::Scene, "Scenes/Nope", nullptr, "Scenes/Nope.json: no such resource file"},
    {"WrongTargetType", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"id": "a", "components": [{"type": "LoadProbe"}, {"type": "LoadStone", "peer": "#a/LoadProbe"}]}})",
     "Prefab/Stone.json: prefab.components[1].peer: '#a/LoadProbe' is a LoadProbe, the field expects a LoadStone"},
    {"ObjectWithoutTheComponent", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"components": [{"type": "LoadStone", "probe": "#eye"}], "children": [{"id": "eye"}]}})",
     "Prefab/Stone.json: prefab.components[0].probe: '#eye' has no LoadProbe component"},
    {"ObjectIntoAssetField", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"id": "me", "components": [{"type": "LoadStone", "material": "#me"}]}})",
     "Prefab/Stone.json: prefab.components[0].material: '#me' is an object of this file, the field expects a LoadMaterial asset"},
    {"NotAReference", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"components": [{"type": "LoadStone", "target": "head"}]}})",
     "Prefab/Stone.json: prefab.components[0].target: expected a reference (\"#id\", \"#id/Type\", \"asset:Path\" or null), got a string"},
    {"UnknownEnumMember", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"components": [{"type": "LoadStone", "mood": "Sleepy"}]}})",
     "Prefab/Stone.json: prefab.components[0].mood: 'Sleepy' is not a member of LoadMood (expected one of Calm, Glowing, Furious or an integer)"},
    {"EnumValueTooWide", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"components": [{"type": "LoadStone", "mood": 300}]}})",
     "Prefab/Stone.json: prefab.components[0].mood: expected an enum value, got 300 (out of range)"},
    {"VectorOfWrongSize", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"components": [{"type": "LoadStone", "offset": [1, 2]}]}})",
     "Prefab/Stone.json: prefab.components[0].offset: expected [x, y, z] (3 numbers) or \"#RRGGBB\", got an array of 2"},
    {"BadColour", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"components": [{"type": "LoadStone", "colour": "#12345"}]}})",
     "Prefab/Stone.json: prefab.components[0].colour: '#12345' is not a colour (expected \"#RRGGBB\" or \"#RRGGBBAA\")"},
    {"FractionForInteger", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"components": [{"type": "LoadStone", "count": 2.5}]}})",
     "Prefab/Stone.json: prefab.components[0].count: expected an integer, got the number 2.5"},
    {"CurveOutOfOrder", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"components": [{"type": "LoadStone", "width": [[0, 1], [1, 2], [0.5, 3]]}]}})",
     "Prefab/Stone.json: prefab.components[0].width[2]: curve keys must be in time order"},
    {"NumberInFloatList", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"components": [{"type": "LoadStone", "weights": [1, true]}]}})",
     "Prefab/Stone.json: prefab.components[0].weights[1]: expected a number, got a bool"},
    {"DuplicateKey", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"components": [{"type": "LoadStone"}, {"type": "LoadStone", "power": 1, "power": 2}]}})",
     "Prefab/Stone.json: prefab.components[1].power: duplicate key 'power'"},
    {"DuplicateId", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"id": "a", "children": [{"id": "a"}]}})",
     "Prefab/Stone.json: prefab.children[0].id: id 'a' is used by another object in this file"},
    {"LayerOutOfRange", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"layer": 40}})",
     "Prefab/Stone.json: prefab.layer: expected a layer number 0..31, got 40 (out of range)"},
    {"PersistentTemplate", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"persistent": true}})",
     "Prefab/Stone.json: prefab.persistent: only top-level objects of a scene can be persistent"},
    {"ComponentWithoutType", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"components": [{"power": 1}]}})",
     "Prefab/Stone.json: prefab.components[0].type: missing: every component names its type"},
    {"AssetTypeAsComponent", Kind::Prefab, "Prefab/Stone", R"({"prefab": {"components": [{"type": "LoadMaterial"}]}})",
     "Prefab/Stone.json: prefab.components[0].type: 'LoadMaterial' is not a component type"},
    {"NotOneOfTheFileKinds", Kind::Prefab, "Prefab/Stone", R"({"object": {}})",
     "Prefab/Stone.json: expected {\"prefab\": {...}}, {\"scene\": [...]} or {\"asset\": \"Type\", ...} at the top level"},
    {"AssetFileAsPrefab", Kind::Prefab, "Prefab/Stone", R"({"asset": "LoadMaterial"})",
     "Prefab/Stone.json: holds a data asset, not a prefab"},
    {"PathOutsideAssets", Kind::Prefab, "../Secret", nullptr, "../Secret.json: resource path '../Secret' leaves the Assets folder"},
    {"ReferencePathOutsideAssets", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"components": [{"type": "LoadStone", "material": "asset:../../etc/x"}]}})",
     "Prefab/Stone.json: prefab.components[0].material: resource path '../../etc/x' leaves the Assets folder"},
    {"ThrowingConstructor", Kind::Prefab, "Prefab/Stone",
     R"({"prefab": {"components": [{"type": "LoadStone"}, {"type": "LoadFragile"}]}})",
     "Prefab/Stone.json: prefab.components[1].type: creating a LoadFragile failed: fragile component refused to be made"},
    // Scenes: an error late in the file undoes the objects built before it.
    {"SceneErrorAfterObjects", Kind::Scene, "Scenes/Level",
     R"({"scene": [{"name": "A", "components": [{"type": "LoadProbe"}, {"type": "LoadStone"}],
                    "children": [{"name": "B", "components": [{"type": "LoadProbe"}]}]},
                   {"name": "C", "components": [{"type": "Nope"}]}]})",
     "Scenes/Level.json: scene[1].components[0].type: unknown component type 'Nope'"},
    {"SceneReferenceToNowhere", Kind::Scene, "Scenes/Level",
     R"({"scene": [{"name": "A", "components": [{"type": "LoadProbe", "other": "#b"}]}, {"name": "B"}]})",
     "Scenes/Level.json: scene[0].components[0].other: '#b' names no object in this file"},
    {"SceneIsNotAList", Kind::Scene, "Scenes/Level", R"({"scene": {"name": "A"}})",
     "Scenes/Level.json: scene: expected an array of objects, got an object"},
    {"PrefabAsScene", Kind::Scene, "Scenes/Level", R"({"prefab": {}})", "Scenes/Level.json: holds a prefab, not a scene"},
    // Data assets.
    {"AssetWrongFieldType", Kind::Asset, "Materials/Bad", R"({"asset": "LoadMaterial", "shine": "bright"})",
     "Materials/Bad.json: shine: expected a number, got a string"},
    {"AssetUnknownField", Kind::Asset, "Materials/Bad", R"({"asset": "LoadMaterial", "shiny": 1})",
     "Materials/Bad.json: shiny: unknown field 'shiny' of LoadMaterial"},
    {"AssetUnknownType", Kind::Asset, "Materials/Bad", R"({"asset": "LoadMaterail"})",
     "Materials/Bad.json: asset: unknown data asset type 'LoadMaterail'"},
    {"ComponentTypeAsAsset", Kind::Asset, "Materials/Bad", R"({"asset": "LoadStone"})",
     "Materials/Bad.json: asset: 'LoadStone' is not a data asset type"},
    {"AssetWithObjectReference", Kind::Asset, "Materials/Bad", R"({"asset": "LoadMaterial", "fallback": "#x"})",
     "Materials/Bad.json: fallback: '#x' names no object in this file"},
    {"SceneAsAsset", Kind::Asset, "Materials/Bad", R"({"scene": []})",
     "Materials/Bad.json: holds a scene; scenes are loaded with LoadScene, not referenced"},
};

// Joins the assets fixture with a table row as its parameter. GoogleTest makes a new fixture
// object for each row, so the fixture's own members do not carry over from one row to the next.
class BadFileTest : public AssetsTest, public ::testing::WithParamInterface<BadFile> {};

// Loads the row's file and then checks the outcome from several sides: the return value, the log,
// LastError and the world. A loader that reports the error correctly but leaves half of a scene
// behind still fails.
TEST_P(BadFileTest, LogsOneErrorAndLeavesNothing) {
  const BadFile& c = GetParam();
  // Needed by the ThrowingConstructor row. No other row names a LoadFragile, so the flag can be
  // set for the whole table.
  LoadFragile::fail = true;
  // Made before the load, so that it is there to catch the error the load logs.
  CaptureSink sink;
  // Starts as true, so a Kind that the switch does not handle fails the check below instead of
  // passing without a load.
  bool loaded = true;
  // A string_view must not be built from a null pointer, so rows that read from disk get an empty
  // view, which their load calls do not use.
  std::string_view text = c.text ? c.text : "";
  switch (c.kind) {
    case Kind::Prefab:
      // The choice rests on the pointer, not on the view being empty: EmptyFile has the text ""
      // and must go through LoadPrefabFromText, while MissingFile has nullptr and must look on
      // disk.
      loaded = (c.text ? assets.LoadPrefabFromText(c.path, text) : assets.LoadPrefab(c.path)) != nullptr;
      break;
    case Kind::Scene:
      // A scene load takes the world it fills and gives a bool; the prefab and asset loads give a
      // pointer, which is compared with nullptr to get the same kind of answer.
      loaded = c.text ? assets.LoadSceneFromText(world, c.path, text) : assets.LoadScene(world, c.path);
      break;
    case Kind::Asset:
      loaded = (c.text ? assets.LoadAssetFromText(c.path, text) : assets.LoadAsset(c.path)) != nullptr;
      break;
  }
  EXPECT_FALSE(loaded);
  // An ASSERT, because the next line reads entry 0: with an empty log the test has to stop here.
  ASSERT_EQ(sink.Entries().size(), 1u);
  const CaptureSink::Entry& e = sink.Entries()[0];
  EXPECT_EQ(e.level, LogLevel::Error);
  // The row's message leaves out the root folder, which is known only at run time, so it is put in
  // front here.
  const std::string want = root.string() + "/" + c.message;
  // Only the beginning is compared. EmptyFile, for example, expects "Prefab/Empty.json:1:1: syntax
  // error" and accepts whatever the parser adds after it. An entry shorter than `want` is compared
  // whole and fails.
  EXPECT_EQ(e.text.substr(0, want.size()), want) << e.text;
  // The whole text this time: a caller that asks for LastError must get the same words as the log.
  EXPECT_EQ(assets.LastError(), e.text);
  ExpectNothingLeft();
  // The tick comes before the check of g_calls, so whatever a failed load left waiting for a frame
  // has had its chance to run.
  world.Tick(0);
  EXPECT_TRUE(g_calls.empty());
}

// The last argument names each test after its row, as in
// Assets/BadFileTest.LogsOneErrorAndLeavesNothing/SyntaxError, so a single row can be picked with
// a filter. Without it the tests would be numbered, and a new row in the middle would shift the
// numbers.
INSTANTIATE_TEST_SUITE_P(Assets, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

}  // namespace

// Covers a prefab that is sound itself but refers to a broken material. The failure has to reach
// the prefab, and once the material is repaired, the same prefab text must load with the same
// `assets` object.
TEST_F(AssetsTest, AFailureInAReferencedFileFailsTheReferrerAndIsRetriedLater) {
  Write("Materials/Broken.json", R"({"asset": "LoadMaterial", "shine": "very"})");
  const char* user = R"({"prefab": {"name": "User", "components": [{"type": "LoadStone", "material": "asset:Materials/Broken"}]}})";
  CaptureSink sink;
  // Only the prefab comes from memory; its material is read from the file written above, in a load
  // of its own.
  EXPECT_EQ(assets.LoadPrefabFromText("Prefab/User", user), nullptr);
  ASSERT_EQ(sink.Entries().size(), 2u);  // one per failing load: the material, then the prefab
  // The material's load ends first, so its error is entry 0. The prefab's error then repeats it
  // whole in brackets, which lets a reader find the real cause from the last message alone.
  const std::string inner = root.string() + "/Materials/Broken.json: shine: expected a number, got a string";
  EXPECT_EQ(sink.Entries()[0].text, inner);
  EXPECT_EQ(sink.Entries()[1].text, root.string() +
                                        "/Prefab/User.json: prefab.components[0].material: could not load "
                                        "'Materials/Broken' (" + inner + ")");
  ExpectNothingLeft();

  Write("Materials/Broken.json", R"({"asset": "LoadMaterial", "shine": 2})");  // fixed: not cached as failed
  // Same path and same text as the failed call, so a failure remembered for either file would show
  // up here as a null result.
  SceneObject* fixed = assets.LoadPrefabFromText("Prefab/User", user);
  ASSERT_NE(fixed, nullptr) << assets.LastError();
  // Reads the value through the component's reference, which shows that the repaired material was
  // loaded and also connected to the field.
  EXPECT_FLOAT_EQ(fixed->GetComponent<LoadStone>()->material->shine, 2.0f);
  // LastError still held the earlier failure, so a successful load has to clear it.
  EXPECT_EQ(assets.LastError(), "");
}

// Two pairs of files that refer to each other, first as materials and then as nested prefabs. Such
// a load must end with errors instead of going round without end.
TEST_F(AssetsTest, CyclesBetweenFilesAreErrors) {
  Write("Materials/A.json", R"({"asset": "LoadMaterial", "fallback": "asset:Materials/B"})");
  Write("Materials/B.json", R"({"asset": "LoadMaterial", "fallback": "asset:Materials/A"})");
  // Both prefabs carry a component as well as the nested child, so there is something besides the
  // reference for a failed load to leave behind.
  Write("Prefab/P.json", R"({"prefab": {"components": [{"type": "LoadStone"}], "children": [{"prefab": "Prefab/Q"}]}})");
  Write("Prefab/Q.json", R"({"prefab": {"components": [{"type": "LoadStone"}], "children": [{"prefab": "Prefab/P"}]}})");
  CaptureSink sink;
  // Compares the start of entry `i` with the root, a slash (the + 1 in the length) and `text`. The
  // ASSERT leaves only this lambda when the entry is missing; the test itself goes on with its
  // next check.
  auto starts = [&](size_t i, const std::string& text) {
    ASSERT_LT(i, sink.Entries().size());
    EXPECT_EQ(sink.Entries()[i].text.substr(0, root.string().size() + 1 + text.size()), root.string() + "/" + text);
  };
  // A asks for B, and B asks for A while A is still loading. The cycle is therefore found in B,
  // whose error names the full path, and A then fails because B did.
  EXPECT_EQ(assets.LoadAsset("Materials/A"), nullptr);
  EXPECT_EQ(sink.Entries().size(), 2u);  // B fails on the cycle, then A fails on B
  starts(0, "Materials/B.json: fallback: reference cycle between files: Materials/A -> Materials/B -> Materials/A");
  starts(1, "Materials/A.json: fallback: could not load 'Materials/B'");
  // Empties the log, so that the entries of the prefab pair count from 0 again.
  sink.Clear();
  EXPECT_EQ(assets.LoadPrefab("Prefab/P"), nullptr);
  EXPECT_EQ(sink.Entries().size(), 2u);
  starts(0, "Prefab/Q.json: prefab.children[0].prefab: reference cycle between files: Prefab/P -> Prefab/Q -> Prefab/P");
  starts(1, "Prefab/P.json: prefab.children[0].prefab: could not load 'Prefab/Q'");
  ExpectNothingLeft();
}

// A scene is made whole or not at all: two sound entries must not appear in the world when the
// third names a prefab that does not exist.
TEST_F(AssetsTest, SceneWithAMissingPrefabCreatesNothing) {
  Write("Prefab/Good.json", R"({"prefab": {"components": [{"type": "LoadProbe", "name": "good"}]}})");
  CaptureSink sink;
  // The missing prefab stands last on purpose. A loader that added objects to the world entry by
  // entry, without undoing them, would leave the first two there.
  EXPECT_FALSE(assets.LoadSceneFromText(world, "Scenes/Level", R"({"scene": [
    {"prefab": "Prefab/Good"}, {"name": "Lonely", "components": [{"type": "LoadProbe"}]}, {"prefab": "Prefab/Gone"}]})"));
  EXPECT_EQ(sink.Count(LogLevel::Error, "Prefab/Gone.json: no such resource file"), 2);  // its own load, and in the scene's
  // The index in scene[2] counts from 0 and points to the third entry, the one that names the
  // prefab, not to the prefab's own file.
  EXPECT_EQ(sink.Count(LogLevel::Error, "Scenes/Level.json: scene[2].prefab: could not load 'Prefab/Gone'"), 1);
  EXPECT_EQ(world.ObjectCount(), 0u);
  EXPECT_TRUE(world.Roots().empty());
  EXPECT_EQ(LoadProbe::live, 1);  // only the template of the good prefab, which stays cached
  // Runs a frame before looking at g_calls: the cached template of the good prefab is still alive,
  // and it must not act as an object of the world.
  world.Tick(0);
  EXPECT_TRUE(g_calls.empty());
}
