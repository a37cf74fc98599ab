// Delegates, multicast actions, maths conventions, the random source, the log and input.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/Delegate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Input.h"
#include "tests/support/TempFiles.h"

using namespace engine;

namespace {
// A plain listener target, not a Component. Hit and Other share a signature, so delegates on one
// object can differ by function alone.
struct Counter {
  int hits = 0;
  void Hit() { ++hits; }
  void Other() { hits += 100; }
};
}  // namespace

TEST(Delegate, ComparesByObjectAndFunction) {
  Counter a, b;
  auto da = Delegate<void()>::Bind<&Counter::Hit>(&a);
  EXPECT_EQ(da, (Delegate<void()>::Bind<&Counter::Hit>(&a)));
  EXPECT_NE(da, (Delegate<void()>::Bind<&Counter::Hit>(&b)));
  EXPECT_NE(da, (Delegate<void()>::Bind<&Counter::Other>(&a)));
  // Closures cannot be compared, so the owner pointer gives a lambda delegate its identity. Both
  // the closure type and what it captures are the same here, leaving the owner as the only
  // difference.
  auto make = [&](const void* owner) { return Delegate<void()>::Lambda(owner, [&a] { a.Hit(); }); };
  EXPECT_EQ(make(&a), make(&a));
  EXPECT_NE(make(&a), make(&b));
  // A default-constructed delegate is empty and tests as false.
  EXPECT_FALSE(Delegate<void()>());
}

TEST(Action, RemovesTheLastRegistrationAndInvokesASnapshot) {
  Counter c;
  Action<> act;
  auto hit = Delegate<void()>::Bind<&Counter::Hit>(&c);
  act += hit;
  // Registering the same delegate twice is allowed and makes it run twice per Invoke().
  act += hit;
  act.Invoke();
  EXPECT_EQ(c.hits, 2);
  // Removes one registration, not both: the next Invoke() adds a single hit, taking 2 to 3.
  act -= hit;
  act.Invoke();
  EXPECT_EQ(c.hits, 3);
  // A listener that adds another during the call: the new one runs only next time.
  Action<> grow;
  int runs = 0;
  // If the call walked the live list instead of a snapshot, the listener added here would run too
  // and `runs` would be 11 instead of 1.
  grow += Delegate<void()>::Lambda(nullptr, [&] {
    ++runs;
    grow += Delegate<void()>::Lambda(&runs, [&] { runs += 10; });
  });
  grow.Invoke();
  EXPECT_EQ(runs, 1);
  // Removing something that was never registered reports false.
  EXPECT_FALSE(act.RemoveLast(Delegate<void()>::Bind<&Counter::Other>(&c)));
}

// The list is changed in place when nothing else holds it: a copy of the action, or room made
// ahead, must not let one action's additions show in another.
TEST(Action, ACopyKeepsItsListenersWhenTheOriginalGrows) {
  Counter c;
  auto hit = Delegate<void()>::Bind<&Counter::Hit>(&c);
  auto other = Delegate<void()>::Bind<&Counter::Other>(&c);
  Action<> act;
  act.Reserve(4);
  EXPECT_TRUE(act.Empty());
  act += hit;
  Action<> copy = act;
  act += other;
  copy += hit;
  EXPECT_EQ(act.Count(), 2u);
  EXPECT_EQ(copy.Count(), 2u);
  act.Invoke();
  EXPECT_EQ(c.hits, 101);
  copy.Invoke();
  EXPECT_EQ(c.hits, 103);
  act.Reserve(8);  // room only: nothing listed or dropped
  EXPECT_EQ(act.Count(), 2u);
  EXPECT_TRUE(act.Contains(other));
  EXPECT_FALSE(copy.Contains(other));
}

// A component whose methods are registered as listeners. Every call is counted outside the
// object, so a call that reaches a destroyed one shows without reading its freed memory.
int g_heard = 0;
struct Listening : engine::Component {
  void Hit() { ++g_heard; }
  // Returns a value, so unlike Hit a call on a destroyed object cannot simply be skipped; it has
  // to throw.
  int Value() { return 7; }
};

TEST(Action, NeverCallsAMethodOfADestroyedComponent) {
  engine::World world;
  engine::SceneObject* a = world.CreateObject("a");
  engine::SceneObject* b = world.CreateObject("b");
  Listening* gone = a->AddComponent<Listening>();
  Listening* kept = b->AddComponent<Listening>();
  Action<> act;
  act += Delegate<void()>::Bind<&Listening::Hit>(gone);
  act += Delegate<void()>::Bind<&Listening::Hit>(kept);
  const auto value = Delegate<int()>::Bind<&Listening::Value>(gone);
  const auto direct = Delegate<void()>::Bind<&Listening::Hit>(gone);
  g_heard = 0;
  act.Invoke();
  EXPECT_EQ(g_heard, 2);
  EXPECT_EQ(value(), 7);

  world.DestroyImmediate(a);  // frees the component; it never removed its registration
  act.Invoke();
  EXPECT_EQ(g_heard, 3) << "only the live listener runs";
  direct();  // a direct call does nothing
  EXPECT_EQ(g_heard, 3);
  EXPECT_THROW(value(), std::runtime_error) << "a value cannot come from a destroyed object";
  // The dead registration is dropped the next time the list changes.
  act += Delegate<void()>::Bind<&Listening::Hit>(kept);
  EXPECT_EQ(act.Count(), 2u);
}

TEST(MathUtil, EulerRoundTripsAndHeadingsFollowTheConventions) {
  const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 180, 0}, {300, 45, 90}, {0, 0, 180}};
  for (const auto& e : cases) {
    const glm::quat q = math::EulerToQuat(e);
    const glm::quat back = math::EulerToQuat(math::QuatToEuler(q));
    // Quaternions are compared rather than angles, since different Euler triples can describe one
    // rotation. q and -q are also the same rotation, hence the absolute value: a dot product of 1
    // or -1 means a match.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  // Yaw +90 turns forward (+z) to +x.
  const glm::vec3 f = math::EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);
  const glm::quat look = math::LookRotation({1, 0, 0});
  EXPECT_NEAR((look * glm::vec3(0, 0, 1)).x, 1.0f, 1e-5f);
  // Facing +x must not roll the object: its up axis stays on +y.
  EXPECT_NEAR((look * glm::vec3(0, 1, 0)).y, 1.0f, 1e-5f);
}

TEST(Random, IsSeededAndKeepsItsBounds) {
  Random::Seed(7);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random::NextU32());
  Random::Seed(7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::NextU32(), first[static_cast<size_t>(i)]);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    // The integer form leaves out its second argument, so Range(-2, 0) gives only -2 or -1.
    const int a = Random::Range(-2, 0);
    EXPECT_TRUE(a == -2 || a == -1);
    // The first argument stays included and the second excluded even when they are reversed, so
    // the results run from -2 to 3.
    const int b = Random::Range(3, -3);  // larger bound first: (-3, 3]
    EXPECT_GE(b, -2);
    EXPECT_LE(b, 3);
    sawLow |= b == -2;
    sawHigh |= b == 3;
    // The float form also accepts reversed bounds; here both ends are allowed.
    const float f = Random::Range(1.5f, -1.5f);
    EXPECT_GE(f, -1.5f);
    EXPECT_LE(f, 1.5f);
  }
  // With six possible values and 2000 draws, missing either end by chance is practically
  // impossible.
  EXPECT_TRUE(sawLow && sawHigh);
  // Equal bounds leave an empty range, and the bound itself is returned.
  EXPECT_EQ(Random::Range(4, 4), 4);
}

TEST(Log, SinksKeepOrTranslateColourTags) {
  EXPECT_EQ(StripRichText("<color=#FF0000><size=20>UI</size></color> ok"), "UI ok");
  EXPECT_EQ(RichTextToAnsi("<color=#00FF00>go</color>"), "\x1b[38;2;0;255;0mgo\x1b[0m");
  EXPECT_EQ(RichTextToAnsi("<color=yellow>y</color>"), "\x1b[38;2;255;235;4my\x1b[0m");
  const test_support::TempDir dir("log");
  const std::string path = dir.File("log.txt");
  {
    FileSink file(path);
    Log::AddSink(&file);
    Log::SetFrame(12);
    Log::Warn("<color=#FF0000>red</color>");
    Log::RemoveSink(&file);
  }
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "12 warn <color=#FF0000>red</color>\n");
  Log::SetFrame(0);
}

// Echoes the first line it sees as a line of its own, composed of pieces as well.
struct EchoSink : LogSink {
  void Write(LogLevel, std::string_view text, std::int64_t) override {
    if (echoed) return;
    echoed = true;
    Log::Info({"echo: ", text});
  }
  bool echoed = false;
};

TEST(Log, LineOfPiecesIsWrittenWholeEvenWhenASinkLogsWhileWriting) {
  // The echo hears each line first, so the capture gets the echo before the line it echoes.
  EchoSink echo;
  Log::AddSink(&echo);
  CaptureSink capture;
  Log::Info({"Stone", "07", " touched"});
  Log::Info({"second ", "line"});
  Log::RemoveSink(&echo);
  std::vector<std::string> lines;
  for (const auto& e : capture.Entries()) lines.push_back(e.text);
  // The echo is composed while the first line is still being handed out: both stay whole.
  EXPECT_EQ(lines, (std::vector<std::string>{"echo: Stone07 touched", "Stone07 touched", "second line"}));
}

TEST(Input, PressAndReleaseInOneFrameAreBothSeen) {
  Input::Reset();
  Input::Push({InputEvent::Type::PointerDown, {10, 20}, keys::Unknown});
  Input::Push({InputEvent::Type::PointerUp, {12, 20}, keys::Unknown});
  // Pushed events take effect here. Both edges are reported for this frame, while the held state
  // and the position come from the last event: not held, at x 12.
  Input::BeginFrame(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::MousePosition().x, 12.0f);
  Input::BeginFrame(2);
  // An edge lasts one frame, so it is gone in the next although no new event arrived.
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Input::Reset();
}

TEST(Input, APressKeepsWhereItHappenedThroughTheMovesOfItsFrame) {
  Input::Reset();
  Input::Push({InputEvent::Type::PointerMove, {5, 20}, keys::Unknown});
  Input::Push({InputEvent::Type::PointerDown, {10, 20}, keys::Unknown});
  Input::Push({InputEvent::Type::PointerMove, {18, 20}, keys::Unknown});
  Input::Push({InputEvent::Type::PointerMove, {26, 21}, keys::Unknown});
  Input::BeginFrame(1);
  EXPECT_EQ(Input::PressPosition(), glm::vec3(10, 20, 0));
  EXPECT_EQ(Input::MousePosition(), glm::vec3(26, 21, 0));
  // Without a press this frame it is where the pointer is.
  Input::Push({InputEvent::Type::PointerMove, {30, 22}, keys::Unknown});
  Input::BeginFrame(2);
  EXPECT_EQ(Input::PressPosition(), glm::vec3(30, 22, 0));
  Input::Reset();
}

TEST(ScriptPlayer, BadLinesNameTheFileLineAndExpectation) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"1 down 10\n", "s.txt:1: expected 'down <x> <y>'"},
      {"# c\n\nx down 1 2\n", "s.txt:3: expected a frame number"},
      {"5 move 1 2\n4 up 1 2\n", "s.txt:2: frame numbers must not go down"},
      {"1 jump 1 2\n", "s.txt:1: unknown event 'jump'"},
      {"1 key Hyper\n", "s.txt:1: unknown key name 'Hyper'"},
  };
  for (const auto& c : cases) {
    ScriptPlayer p;
    std::string err;
    EXPECT_FALSE(p.Parse(c.text, "s.txt", err)) << c.text;
    // True when the message starts with the expected text, so more detail may follow it.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
  }
  ScriptPlayer ok;
  std::string err;
  ASSERT_TRUE(ok.Parse("1 down 1 2 # press\n2 tap Setting/SettingBtn\n3 key 1\n4 size 100 200\n9 quit\n", "s", err)) << err;
  EXPECT_EQ(ok.Lines().size(), 5u);
}

TEST(ScriptPlayer, TapsGoDownAtTheNodeAndUpNextFrame) {
  Input::Reset();
  ScriptPlayer p;
  std::string err;
  ASSERT_TRUE(p.Parse("2 tap Play/TapText\n", "s", err));
  // Turns a node path from the script into a screen position, or nothing when the path is unknown.
  p.SetTapResolver([](std::string_view path) -> std::optional<glm::vec2> {
    if (path == "Play/TapText") return glm::vec2(270, 200);
    return std::nullopt;
  });
  // BeginFrame() calls the source with its frame number, and the player pushes whatever the script
  // has due then.
  Input::SetSource([&](std::int64_t f) { p.Emit(f); });
  Input::BeginFrame(1);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Input::BeginFrame(2);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition().x, 270.0f);
  // The script has a line for frame 2 only; the release on frame 3 is added by the player, and the
  // script counts as finished there.
  Input::BeginFrame(3);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(p.Finished(3));
  Input::Reset();
}
