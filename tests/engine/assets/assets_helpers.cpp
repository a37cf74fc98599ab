// Registration of the loader's test types and the temp-folder fixture.
#include "tests/engine/assets/assets_helpers.h"

#include <fstream>

#include <unistd.h>

#include "engine/core/TypeRegistry.h"
#include "tests/support/TempFiles.h"

namespace loadtest {

// Registers the loader tests' types by name and field, and gives each test an Assets folder of its
// own. SetUp points the shared Assets instance at that folder and clears what outlives a test, the
// hook log and LoadFragile's switch. A test then fills the folder through Write and loads from it.
// After a load that must fail, ExpectNothingLeft reads the world, the `live` counters and this
// log, so a forgotten object or an early hook shows up.
std::vector<std::string> g_calls;

using engine::reflect::Register;

EMBER_REGISTER(LoadTestTypes) {
  // The values have gaps, so a value cannot pass for a position in the list, and 200 fits the
  // enum's std::uint8_t but not a signed byte.
  engine::reflect::RegisterEnum<Mood>("LoadMood", "loadtest.LoadMood", {{"Calm", 0}, {"Glowing", 3}, {"Furious", 200}});
  Register<Spawn, Spawn>("LoadSpawn", "loadtest.LoadSpawn")
      .Field("what", &Spawn::what)
      .Field("delay", &Spawn::delay)
      .Field("at", &Spawn::at);
  Register<LoadMaterial, engine::Asset>("LoadMaterial", "loadtest.LoadMaterial")
      .Field("colour", &LoadMaterial::colour)
      .Field("shine", &LoadMaterial::shine)
      .Field("fallback", &LoadMaterial::fallback)
      .Field("prefab", &LoadMaterial::prefab);
  Register<LoadStone, engine::Component>("LoadStone", "loadtest.LoadStone")
      .Field("count", &LoadStone::count)
      .Field("power", &LoadStone::power)
      .Field("hot", &LoadStone::hot)
      .Field("label", &LoadStone::label)
      .Field("size", &LoadStone::size)
      .Field("offset", &LoadStone::offset)
      .Field("colour", &LoadStone::colour)
      .Field("turn", &LoadStone::turn)
      .Field("mood", &LoadStone::mood)
      .Field("target", &LoadStone::target)
      .Field("peer", &LoadStone::peer)
      .Field("probe", &LoadStone::probe)
      .Field("material", &LoadStone::material)
      .Field("path", &LoadStone::path)
      .Field("weights", &LoadStone::weights)
      .Field("width", &LoadStone::width)
      .Field("spawn", &LoadStone::spawn)
      .Field("spawns", &LoadStone::spawns);
  Register<LoadHotStone, LoadStone>("LoadHotStone", "loadtest.LoadHotStone").Field("heat", &LoadHotStone::heat);
  Register<LoadProbe, engine::Component>("LoadProbe", "loadtest.LoadProbe")
      .Field("name", &LoadProbe::name)
      .Field("other", &LoadProbe::other);
  Register<LoadFragile, engine::Component>("LoadFragile", "loadtest.LoadFragile");
}

void AssetsTest::SetUp() {
  // The unique folder is the parent of `root`, which is why TearDown removes root.parent_path().
  root = std::filesystem::path(test_support::MakeTempDir("assets")) / "Assets";
  std::filesystem::create_directories(root);
  assets.SetRoot(root.string());
  g_calls.clear();
  LoadFragile::fail = false;
  world.SetFixedFrameTime(1.0f / 60.0f);
}

void AssetsTest::TearDown() {
  // The Assets instance outlives the fixture and would otherwise keep pointing at a removed
  // folder.
  assets.SetRoot("Assets");
  std::filesystem::remove_all(root.parent_path());
}

void AssetsTest::Write(const std::string& rel, const std::string& text) {
  const std::filesystem::path p = root / rel;
  std::filesystem::create_directories(p.parent_path());
  // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
  // statement, so the text is on disk before a load reads it.
  std::ofstream(p, std::ios::binary) << text;
}

// Holds only in a test that has made no objects of its own, since the world and the counters do
// not tell whose they are.
void AssetsTest::ExpectNothingLeft() {
  EXPECT_EQ(world.ObjectCount(), 0u);
  EXPECT_TRUE(world.Roots().empty());
  EXPECT_EQ(LoadStone::live, 0) << "template or unborn components were left behind";
  EXPECT_EQ(LoadProbe::live, 0);
  EXPECT_EQ(LoadMaterial::live, 0);
  EXPECT_TRUE(g_calls.empty()) << "a hook ran for an object of a failed load";
}

}  // namespace loadtest
