// The utilities: rich text, number abbreviation, headings, device classes, scene-object
// shortcuts, mesh size, texture copies, random enum values and type lookup.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/IUpdate.h"
#include "game/framework/DeviceInfo.h"
#include "game/framework/Extend.h"
#include "game/framework/RandomExtend.h"
#include "game/framework/ReflectionHelp.h"
#include "game/framework/VecntorExtend.h"

namespace engine::testonly {
// An engine-side type registered without the "engine::" prefix in its name.
class Widget : public engine::Component {};
}  // namespace engine::testonly

namespace exttest {
// Shares its short name with the engine-side Widget on purpose: the class-name lookup at the end
// of the file has to choose between the two.
class Widget : public engine::Component {};
class Marker : public engine::Component {
 public:
  int id = 0;
};
// Has no registration here, so RandomEnum has no list of values to draw from and must throw
// instead of returning something.
enum class Unregistered { A, B };
}  // namespace exttest

// The order of the two Widget lines matters. With the engine's type first, a lookup that stops at
// the first matching short name returns the wrong one, and the DLLExtend test notices. Marker
// registers its id field as well.
EMBER_REGISTER(ExtendTestTypes) {
  engine::reflect::Register<engine::testonly::Widget, engine::Component>("Widget", "Widget");
  engine::reflect::Register<exttest::Widget, engine::Component>("Widget", "exttest::Widget");
  engine::reflect::Register<exttest::Marker, engine::Component>("Marker", "exttest::Marker").Field("id", &exttest::Marker::id);
}

namespace {
// Tests that create scene objects use this fixture. GoogleTest builds a new one for each test, so
// every test gets its own World and can reuse names such as "Parent" or "Child".
class ExtendTest : public ::testing::Test {
 protected:
  // Fixes the length of a tick, which lets the delay test count time in ticks.
  void SetUp() override { world.SetFixedFrameTime(1.0f / 60.0f); }
  engine::World world;
};
}  // namespace

// The digits are split in threes from the right. The leading group of one to three digits stays
// whole, further digits follow the point until four are shown, and trailing zeros go. The rest is
// cut, not rounded: "12345" gives 12.34K, and "999999999" gives 999.9M rather than moving up to
// 1B. Zeros in the middle stay, as in 1.002K.
TEST(ShortNumStr, CutsToFourDigitsWithGroupSuffix) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},           {"7", "7"},           {"999", "999"},         {"1000", "1K"},
      {"1200", "1.2K"},   {"1020", "1.02K"},    {"1002", "1.002K"},     {"1234", "1.234K"},
      {"12345", "12.34K"}, {"120000", "120K"},  {"123456", "123.4K"},   {"1000000", "1M"},
      {"10500000", "10.5M"}, {"999999999", "999.9M"}, {"1000000000", "1B"}, {"1100000", "1.1M"},
      {"1000000000000", "1t"},
  };
  for (const Case& c : cases) EXPECT_EQ(Extend::ShortNumStr(c.in), c.out) << c.in;
  // 72 digits are a leading group of three plus 23 groups of three. One more digit makes 24 full
  // groups behind a single leading digit, so the number restarts at 1 with the next suffix.
  EXPECT_EQ(Extend::ShortNumStr("1" + std::string(71, '0')), "100Af");  // 72 digits
  EXPECT_EQ(Extend::ShortNumStr("1" + std::string(72, '0')), "1E");   // 73 digits
  EXPECT_EQ(Extend::ShortNumStr("12" + std::string(70, '5')), "125.5Af");
}

// The vector form scales each channel to 0..255 and writes upper-case hex. The string form puts
// its text into the tag unchanged, so a colour name stays a name and lower-case hex stays lower
// case.
TEST(RichText, ColourTagsAndSize) {
  struct Case {
    glm::vec4 colour;
    std::string hex;
  };
  const Case cases[] = {
      {{1, 0.5f, 0, 1}, "#FF8000"},                   // 127.5 rounds to the even 128
      {Extend::Red, "#FF0000"},           {Extend::Green, "#00FF00"},
      {Extend::Yellow, "#FFEB04"},        {Extend::Grey, "#808080"},
      {{2, -1, 0.25f, 0}, "#FF0040"},                  // clamped; 63.75 -> 64; alpha ignored
  };
  for (const Case& c : cases) EXPECT_EQ(Extend::Colorful("hot", c.colour), "<color=" + c.hex + ">hot</color>") << c.hex;
  EXPECT_EQ(Extend::Colorful("hot", "red"), "<color=red>hot</color>");
  EXPECT_EQ(Extend::Colorful("hot", "#12ab34"), "<color=#12ab34>hot</color>");
  EXPECT_EQ(Extend::Size("big", 40), "<size=40>big</size>");
}

// The sink has to exist before the first log call, since the test reads back what was logged while
// it is alive. Values are turned into text by type: a bool becomes "True", not "1", and 3.5f has
// no padding zeros.
TEST(RichText, LogLevelsAndTextForms) {
  engine::CaptureSink sink;
  Extend::Log(std::string("info"));
  Extend::Warn(3.5f);
  Extend::Error(true);
  Extend::Log(42);
  // An ASSERT, because the checks below index entries 0 to 3 and would read past the end of a
  // shorter list.
  ASSERT_EQ(sink.Entries().size(), 4u);
  EXPECT_EQ(sink.Entries()[0].level, engine::LogLevel::Info);
  EXPECT_EQ(sink.Entries()[1].level, engine::LogLevel::Warn);
  EXPECT_EQ(sink.Entries()[1].text, "3.5");
  EXPECT_EQ(sink.Entries()[2].level, engine::LogLevel::Error);
  EXPECT_EQ(sink.Entries()[2].text, "True");
  EXPECT_EQ(sink.Entries()[3].text, "42");
}

// The angle is taken in the XZ plane from the first point to the second, and height plays no part:
// {1, -5, 1} is still 45 and {0, 7, 0} is 0. No horizontal distance also gives 0. Results to the
// left, towards minus X, are negative.
TEST(VecntorExtend, HeadingFromPlusZTowardsPlusX) {
  struct Case {
    glm::vec3 to;
    float degrees;
  };
  const Case cases[] = {{{1, 0, 1}, 45},   {{1, 0, -1}, 135}, {{-1, 0, -1}, -135}, {{-1, 0, 1}, -45},
                        {{0, 0, -1}, 180}, {{1, 0, 0}, 90},   {{-1, 0, 0}, -90},   {{0, 0, 0}, 0},
                        {{0, 0, 2}, 0},    {{0, 7, 0}, 0},    {{1, -5, 1}, 45}};
  for (const Case& c : cases) EXPECT_NEAR(VecntorExtend::GetAngle({0, 0, 0}, c.to), c.degrees, 1e-4f) << c.degrees;
  EXPECT_EQ(VecntorExtend::GetAngle({0, 0, 0}, {0, 0, -1}), 180.0f);  // exactly, not -180
  // Neither point is the origin here. The difference is (1, -6, 1), so 45 comes out only if the
  // first point is subtracted.
  EXPECT_NEAR(VecntorExtend::GetAngle({1, 3, 1}, {2, -3, 2}), 45, 1e-4f);
}

TEST(DeviceInfo, ClassifiesByAspectRatio) {
  using D = DeviceInfo::DeviceType;
  struct Case {
    int w, h;
    D type;
  };
  const Case cases[] = {
      {1536, 2048, D::iPad},         {1080, 1920, D::Normal},      {750, 1334, D::Normal},
      {1080, 2160, D::AndroidNarrow}, {1125, 2436, D::iPhoneX},    {828, 1792, D::iPhoneX},
      {1080, 2400, D::SuperNarrow},  {1440, 3200, D::SuperNarrow}, {1200, 1500, D::Ads},
      {1080, 1944, D::Normal},       {1920, 1080, D::Normal},      {2048, 1536, D::Normal},
      {1000, 1000, D::Normal},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceInfo::Classify(c.w, c.h), c.type) << c.w << "x" << c.h;
  // CurrentDevice classifies the size set here. That size is static state, so it outlasts the test
  // until something sets it again.
  engine::Screen::SetSize(1125, 2436);
  EXPECT_EQ(DeviceInfo::CurrentDevice(), D::iPhoneX);
  engine::Screen::SetSize(540, 960);
  EXPECT_FALSE(DeviceInfo::IsEditor());
}

// A clone has exactly the source's name, with no suffix added, and stands where the source stands
// unless a position and rotation are given.
TEST_F(ExtendTest, InstantiateKeepsTheNameAndPlaces) {
  engine::SceneObject* src = world.CreateObject("Stone");
  src->GetTransform().SetPosition({1, 2, 3});
  engine::SceneObject* a = Extend::Instantiate(src);
  EXPECT_NE(a, src);
  EXPECT_EQ(a->Name(), "Stone");
  EXPECT_EQ(a->GetTransform().Position(), glm::vec3(1, 2, 3));
  const glm::quat turn = engine::math::EulerToQuat({0, 90, 0});
  engine::SceneObject* b = Extend::Instantiate(src, {4, 5, 6}, turn);
  EXPECT_EQ(b->Name(), "Stone");
  EXPECT_NEAR(glm::length(b->GetTransform().Position() - glm::vec3(4, 5, 6)), 0, 1e-5f);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(b->GetTransform().Rotation(), turn)), 1, 1e-5f);
  // The cast gives the null a type, which selects the SceneObject overload; a null source gives a
  // null result.
  EXPECT_EQ(Extend::Instantiate(static_cast<engine::SceneObject*>(nullptr)), nullptr);
}

// The source carries two Markers and the second one is cloned. Fetching the first Marker on the
// new object would return id 1, so the result has to be matched to the very component passed in.
TEST_F(ExtendTest, InstantiateComponentReturnsTheCloneOfThatComponent) {
  engine::SceneObject* src = world.CreateObject("Pair");
  src->AddComponent<exttest::Marker>()->id = 1;
  auto* second = src->AddComponent<exttest::Marker>();
  second->id = 2;
  exttest::Marker* clone = Extend::Instantiate(second);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(&clone->GameObject(), src);
  EXPECT_EQ(clone->id, 2);
}

// By default the world position survives: under a parent at x = 10 with scale 2, the child's local
// position becomes (-4.5, 0.5, 0.5). With the UI flag the local position survives instead, and the
// world position becomes 10 + 2 * 1 = 12 on x and 2 on y and z.
TEST_F(ExtendTest, SetParentKeepsWorldValuesOrLocalOnesForUI) {
  engine::SceneObject* parent = world.CreateObject("Parent");
  parent->GetTransform().SetPosition({10, 0, 0});
  parent->GetTransform().SetLocalScale({2, 2, 2});
  engine::SceneObject* child = world.CreateObject("Child");
  child->GetTransform().SetPosition({1, 1, 1});
  EXPECT_EQ(Extend::SetParent(child, parent), child);
  EXPECT_NEAR(glm::length(child->GetTransform().Position() - glm::vec3(1, 1, 1)), 0, 1e-5f);
  EXPECT_EQ(child->GetTransform().Parent(), &parent->GetTransform());

  engine::SceneObject* label = world.CreateObject("Label");
  label->GetTransform().SetPosition({1, 1, 1});
  Extend::SetParent(label, parent, true);
  EXPECT_EQ(label->GetTransform().LocalPosition(), glm::vec3(1, 1, 1));
  EXPECT_NEAR(glm::length(label->GetTransform().Position() - glm::vec3(12, 2, 2)), 0, 1e-5f);
}

// The path starts below the given object, so "Panel" is not part of it. The Marker on the root is
// a decoy: a path that fails, or one that ends on an object without a Marker, must give null and
// not fall back to the root's.
TEST_F(ExtendTest, GetComponentFollowsAPathBelowTheParent) {
  engine::SceneObject* root = world.CreateObject("Panel");
  engine::SceneObject* a = world.CreateObject("Top", &root->GetTransform());
  engine::SceneObject* b = world.CreateObject("Btn", &a->GetTransform());
  auto* marker = b->AddComponent<exttest::Marker>();
  auto* onRoot = root->AddComponent<exttest::Marker>();
  EXPECT_EQ(Extend::GetComponent<exttest::Marker>(root, "Top/Btn"), marker);
  EXPECT_EQ(Extend::GetComponent<exttest::Marker>(onRoot, "Top/Btn"), marker);
  EXPECT_EQ(Extend::GetComponent<exttest::Marker>(root, "Top/Missing"), nullptr);
  EXPECT_EQ(Extend::GetComponent<exttest::Marker>(root, "Top"), nullptr);
}

// The call is made on the child, not the root, and returns its argument. Comparing pointers after
// the unload shows that the same object survived, not a new one of that name.
TEST_F(ExtendTest, DontDestoryKeepsTheWholeTreeAcrossSceneLoads) {
  engine::SceneObject* root = world.CreateObject("Root");
  engine::SceneObject* child = world.CreateObject("Child", &root->GetTransform());
  EXPECT_EQ(Extend::DontDestory(child), child);
  world.UnloadScene();
  EXPECT_EQ(world.Find("Child"), child);
}

// Twenty ticks of 1/60 s are about 0.33 s, short of the 0.5 s delay, and forty are about 0.67 s,
// past it. The last check looks up the name and does not touch o, which is gone by then.
TEST_F(ExtendTest, DestoryWaitsItsDelay) {
  engine::SceneObject* o = world.CreateObject("Fire");
  Extend::Destory(o, 0.5f);
  for (int i = 0; i < 20; ++i) world.Tick(0);
  EXPECT_EQ(world.Find("Fire"), o);
  for (int i = 0; i < 20; ++i) world.Tick(0);
  EXPECT_EQ(world.Find("Fire"), nullptr);
}

TEST_F(ExtendTest, PlayerIsFoundByTagAndFoundAgainAfterItIsGone) {
  // Finding nobody must not be remembered as the answer: the same call has to succeed once a
  // tagged object exists.
  EXPECT_EQ(Extend::Player(), nullptr);
  engine::SceneObject* p = world.CreateObject("Lava");
  p->SetTag("Player");
  EXPECT_EQ(Extend::Player(), &p->GetTransform());
  p->SetTag("Untagged");  // the cached one stays while its object lives
  EXPECT_EQ(Extend::Player(), &p->GetTransform());
  // Removes the cached player at once, so the next Player call has to notice that it is gone and
  // search by tag again.
  world.DestroyImmediate(p);
  engine::SceneObject* q = world.CreateObject("Lava2");
  q->SetTag("Player");
  EXPECT_EQ(Extend::Player(), &q->GetTransform());
}

// The world scale is the product along the parents: (2 * 0.5, 3 * 1, 1 * 4) = (1, 3, 4).
// Multiplied by mesh bounds of (1, 2, 3) this gives (1, 6, 12).
TEST_F(ExtendTest, GetSizeScalesTheMeshBoundsByTheWorldScale) {
  const auto saved = Extend::meshBounds;
  engine::SceneObject* parent = world.CreateObject("Parent");
  parent->GetTransform().SetLocalScale({2, 3, 1});
  engine::SceneObject* mesh = world.CreateObject("Mesh", &parent->GetTransform());
  mesh->GetTransform().SetLocalScale({0.5f, 1, 4});
  EXPECT_EQ(Extend::GetSize(*mesh), glm::vec3(0));  // no render layer yet
  // Returning false means the object has no mesh, and GetSize then reports zero, as it does for
  // the parent below.
  Extend::meshBounds = [](const engine::SceneObject& o, glm::vec3& size) {
    if (o.Name() != "Mesh") return false;
    size = {1, 2, 3};
    return true;
  };
  EXPECT_EQ(Extend::GetSize(*mesh), glm::vec3(1, 6, 12));
  EXPECT_EQ(Extend::GetSize(mesh->GetTransform()), glm::vec3(1, 6, 12));
  EXPECT_EQ(Extend::GetSize(*parent), glm::vec3(0));
  // The hook is shared by the whole program, so it is put back for later tests. EXPECT checks do
  // not leave the test, so a failed one above still reaches this line.
  Extend::meshBounds = saved;
}

TEST(TextureCopy, ReadableCopyLeavesTheActiveTargetAlone) {
  // Each pixel gets its own mix of red and green, so a flipped, swapped or shifted copy would
  // differ from the source in the byte comparison below.
  engine::Texture src(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      src.SetPixel(x, y, {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 90), 7, 255});
  engine::RenderTexture screen(8, 8, 24);
  engine::RenderTexture::SetActive(&screen);
  const engine::Texture copy = Extend::TextureToTexture2D(src);
  EXPECT_EQ(engine::RenderTexture::Active(), &screen);
  EXPECT_EQ(copy.width, 3);
  EXPECT_EQ(copy.height, 2);
  EXPECT_FALSE(copy.mipmaps);
  EXPECT_EQ(copy.rgba, src.rgba);
  // The active target is a pointer to the local screen and would dangle after the test if it were
  // left set.
  engine::RenderTexture::SetActive(nullptr);
}

// Positions count from 0 and the end is exclusive: (2, 4) draws positions 2 and 3. Equal bounds
// are not an empty range but give the value at begin. The fixed seed keeps the draws repeatable,
// and 400 rounds leave practically no chance of missing one of six values.
TEST(RandomExtendTest, DrawsOnlyFromTheRequestedPositions) {
  engine::Random::Seed(5);
  std::set<GameState> all, middle, tail;
  for (int i = 0; i < 400; ++i) {
    all.insert(RandomExtend::RandomEnum<GameState>());
    middle.insert(RandomExtend::RandomEnum<GameState>(2, 4));
    tail.insert(RandomExtend::RandomEnum<GameState>(4));  // end below begin: to the last value
  }
  EXPECT_EQ(all.size(), 6u);
  EXPECT_EQ(middle, (std::set<GameState>{GameState::Playing, GameState::Pause}));
  EXPECT_EQ(tail, (std::set<GameState>{GameState::Fail, GameState::Complete}));
  EXPECT_EQ(RandomExtend::RandomEnum<GameState>(3, 3), GameState::Pause);
  EXPECT_EQ(RandomExtend::RandomEnum<GameState>(0, 0), GameState::None);
  EXPECT_EQ(RandomExtend::RandomEnum<UpdateMode>(1, 1), UpdateMode::FixedUpdate);
  EXPECT_THROW(RandomExtend::RandomEnum<exttest::Unregistered>(), std::runtime_error);
}

// The type is chosen at run time and the base at compile time. The dynamic_cast shows that a real
// Marker was built. A type that does not derive from the requested base gives null, and so does a
// null TypeInfo.
TEST(ReflectionHelpTest, CreatesByTypeInfoAsTheRequestedBase) {
  const engine::reflect::TypeInfo* info = engine::reflect::TypeRegistry::Instance().FindByShortName("Marker");
  ASSERT_NE(info, nullptr);
  auto made = ReflectionHelp::CreateInstance<engine::Component>(info);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<exttest::Marker*>(made.get()), nullptr);
  EXPECT_EQ(ReflectionHelp::CreateInstance<engine::Asset>(info), nullptr);
  EXPECT_EQ(ReflectionHelp::CreateInstance<engine::Component>(nullptr), nullptr);
}

// The caller gives the bare class name and gets the type with its full namespace; an unknown name
// gives null, not an exception.
TEST(DLLExtendTest, FindsTheGamesOwnTypeByClassName) {
  EXPECT_EQ(DLLExtend::DLLName, "Emberline.Game");
  const engine::reflect::TypeInfo* gm = DLLExtend::GetConfigTypeByAssembley("GameManager");
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->fullName, "ORVEX::Manager::GameManager");
  // The engine's Widget was registered first, under a name without a namespace.
  const engine::reflect::TypeInfo* w = DLLExtend::GetConfigTypeByAssembley("Widget");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->fullName, "exttest::Widget");
  EXPECT_EQ(DLLExtend::GetConfigTypeByAssembley("NoSuchPanel"), nullptr);
}
