// The rules that name the cause of a failed run, and the words the fail panel shows for each.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/lava/FailReason.h"

TEST(FailReason, DecidesFromPowerGroundAndTheFatalHit) {
  struct Case {
    float power;
    bool overGround;
    bool fatalHit;
    FailCause hit;
    FailCause want;
  };
  const Case cases[] = {
      {0.0f, true, false, FailCause::OutOfPower, FailCause::OutOfPower},
      {-0.5f, false, false, FailCause::OutOfPower, FailCause::OffTheGround},
      {-2.0f, true, true, FailCause::Spikes, FailCause::Spikes},
      {-2.0f, false, true, FailCause::ColdPool, FailCause::ColdPool},  // the hit says more than the place
      {3.0f, true, false, FailCause::OutOfPower, FailCause::Stopped},        // power left: stopped from outside
      {3.0f, true, true, FailCause::OffTheGround, FailCause::OffTheGround},  // by the sea's edge
      {3.0f, false, false, FailCause::OutOfPower, FailCause::OffTheGround},  // ended out over the sea
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.power) + (c.overGround ? " on ground" : " off ground"));
    EXPECT_EQ(fail_reason::Decide(c.power, c.overGround, c.fatalHit, c.hit), c.want);
  }
}

TEST(FailReason, EveryCauseHasItsOwnWordsAndAHint) {
  EXPECT_STREQ(fail_reason::Text(FailCause::OutOfPower), "out of power");
  EXPECT_STREQ(fail_reason::Text(FailCause::OffTheGround), "off the ground");
  std::set<std::string> texts, hints;
  for (FailCause c : {FailCause::OutOfPower, FailCause::OffTheGround, FailCause::Spikes, FailCause::ColdPool,
                      FailCause::Stopped}) {
    texts.insert(fail_reason::Text(c));
    hints.insert(fail_reason::Hint(c));
  }
  EXPECT_EQ(texts.size(), 5u);
  EXPECT_EQ(hints.size(), 5u);
  EXPECT_EQ(texts.count(""), 0u);
}
