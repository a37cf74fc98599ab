// Easing curves: every ease follows tweeny's functor, ends are pinned, overshooting eases overshoot.
#include <gtest/gtest.h>

#include <tweeny/easing.h>

#include <algorithm>
#include <set>

#include "engine/core/TypeRegistry.h"
#include "engine/tween/Ease.h"

using engine::Ease;
using engine::Evaluate;
using E = tweeny::easing;

namespace {
// Compares the engine's easing curves with the tweeny functors they should follow, using a table
// that pairs each ease with a plain function pointer. The first two tests walk that table, one for
// values inside the range and one for the ends, where the engine gives exact results even if
// tweeny does not. The remaining tests check the overshoot of the Back curves, the default ease
// and the enum's registration by name.
struct Case {
  Ease ease;
  float (*reference)(float);
};
// The lambda captures nothing, so it converts to the function pointer in Case. Running from 0 to 1
// makes tweeny return the eased progress itself.
#define EASE_CASE(name, functor) Case{Ease::name, [](float t) { return E::functor.run(t, 0.0f, 1.0f); }}
const Case kCases[] = {
    EASE_CASE(Linear, linear),
    EASE_CASE(InQuad, quadraticIn),         EASE_CASE(OutQuad, quadraticOut),
    EASE_CASE(InOutQuad, quadraticInOut),   EASE_CASE(InCubic, cubicIn),
    EASE_CASE(OutCubic, cubicOut),          EASE_CASE(InOutCubic, cubicInOut),
    EASE_CASE(InQuart, quarticIn),          EASE_CASE(OutQuart, quarticOut),
    EASE_CASE(InOutQuart, quarticInOut),    EASE_CASE(InQuint, quinticIn),
    EASE_CASE(OutQuint, quinticOut),        EASE_CASE(InOutQuint, quinticInOut),
    EASE_CASE(InSine, sinusoidalIn),        EASE_CASE(OutSine, sinusoidalOut),
    EASE_CASE(InOutSine, sinusoidalInOut),  EASE_CASE(InExpo, exponentialIn),
    EASE_CASE(OutExpo, exponentialOut),     EASE_CASE(InOutExpo, exponentialInOut),
    EASE_CASE(InCirc, circularIn),          EASE_CASE(OutCirc, circularOut),
    EASE_CASE(InOutCirc, circularInOut),    EASE_CASE(InBack, backIn),
    EASE_CASE(OutBack, backOut),            EASE_CASE(InOutBack, backInOut),
    EASE_CASE(InElastic, elasticIn),        EASE_CASE(OutElastic, elasticOut),
    EASE_CASE(InOutElastic, elasticInOut),  EASE_CASE(InBounce, bounceIn),
    EASE_CASE(OutBounce, bounceOut),        EASE_CASE(InOutBounce, bounceInOut),
};
#undef EASE_CASE
}  // namespace

TEST(Ease, EveryEaseMatchesTweenyAtSampledPoints) {
  // A set counts a repeated ease once, so a duplicate row cannot hide a missing one when the size
  // is compared with kEaseCount. An ease added to the enum therefore needs a row in the table.
  std::set<int> covered;
  for (const Case& c : kCases) {
    covered.insert(static_cast<int>(c.ease));
    SCOPED_TRACE(engine::EaseName(c.ease));
    // Interior samples, including points next to the piecewise seams of Bounce and the InOut halves.
    for (int i = 1; i < 40; ++i) {
      // Runs from 0.025 to 0.975. The ends are left out because the engine pins them and tweeny's
      // exponential curves do not reach them.
      const float t = static_cast<float>(i) / 40.0f;
      EXPECT_FLOAT_EQ(Evaluate(c.ease, t), c.reference(t)) << "t=" << t;
    }
    // Bounce changes pieces at 1/2.75, 2/2.75 and 2.5/2.75, about 0.364, 0.727 and 0.909, and the
    // InOut curves at 0.5; the pairs sit on either side of these.
    for (float t : {0.001f, 0.36f, 0.37f, 0.49f, 0.51f, 0.72f, 0.73f, 0.9f, 0.91f, 0.998f}) {
      EXPECT_FLOAT_EQ(Evaluate(c.ease, t), c.reference(t)) << "t=" << t;
    }
  }
  EXPECT_EQ(static_cast<int>(covered.size()), engine::kEaseCount) << "an ease has no reference case";
}

TEST(Ease, EndsArePinnedAndInputIsClamped) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(engine::EaseName(c.ease));
    // Exact comparison is intended here: a finished tween has to land on its target, not near it.
    EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
    // Progress outside 0 to 1 gives the value of the nearer end, even for curves that overshoot in
    // between.
    EXPECT_EQ(Evaluate(c.ease, -3.0f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 7.0f), 1.0f);
  }
  // Where tweeny itself stops short of the ends: the exponential curves.
  EXPECT_NE(E::exponentialIn.run(0.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_NE(E::exponentialOut.run(1.0f, 0.0f, 1.0f), 1.0f);
}

TEST(Ease, BackOvershootsAndUndershoots) {
  // Only values above 0 raise maxOut and only values below 0 lower minIn, so minIn stays 0 for a
  // curve that never undershoots.
  float maxOut = 0.0f, minIn = 0.0f;
  for (int i = 1; i < 100; ++i) {
    const float t = static_cast<float>(i) / 100.0f;
    maxOut = std::max(maxOut, Evaluate(Ease::OutBack, t));
    minIn = std::min(minIn, Evaluate(Ease::InBack, t));
  }
  EXPECT_GT(maxOut, 1.05f);  // OutBack passes its end and comes back
  EXPECT_LT(minIn, -0.05f);  // InBack pulls back before it starts
  EXPECT_GT(Evaluate(Ease::OutBack, 0.6f), 1.0f);
  EXPECT_EQ(Evaluate(Ease::OutBack, 1.0f), 1.0f);
}

TEST(Ease, DefaultIsOutQuadAndTheEnumIsRegistered) {
  EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
  // OutQuad at one half is 1 - (1 - 0.5)^2 = 0.75, while a linear default would give 0.5.
  EXPECT_FLOAT_EQ(Evaluate(Ease::Default, 0.5f), 0.75f);
  EXPECT_STREQ(engine::EaseName(Ease::OutBack), "OutBack");
  const engine::reflect::EnumInfo* info = engine::reflect::TypeRegistry::Instance().Enum<Ease>();
  ASSERT_NE(info, nullptr);
  // Starts at -1 so that the comparison below depends on ValueOf writing its result.
  int value = -1;
  ASSERT_TRUE(info->ValueOf("InOutBounce", value));
  EXPECT_EQ(value, static_cast<int>(Ease::InOutBounce));
}
